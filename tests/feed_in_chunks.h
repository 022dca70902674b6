#pragma once

#include "transcription/transcriber.h"

#include <cstddef>
#include <string_view>

namespace kestrand::testing {

// Feeds `input` to `transcriber` in chunks of the sizes `nextSize` gives (each at least 1),
// then finishes, so that the engine's held-back tails meet chunk boundaries wherever the sizes
// put them.
template <class TNextSize>
void FeedInChunks(TTranscriber& transcriber, std::string_view input, TNextSize nextSize) {
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t size = nextSize();
        transcriber.Feed(input.substr(start, size));
        start += size;
    }
    transcriber.Finish();
}

} // namespace kestrand::testing
