// Differential fuzzer: the streaming engine against the plain reference rule, with markers,
// chunk sizes and buffer size taken from the fuzz input.

#include "feed_in_chunks.h"
#include "reference_transcription.h"
#include "string_sink.h"
#include "transcription/transcriber.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string before = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(1, 4));
    const std::string after = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(1, 4));
    if (before.empty() || after.empty()) {
        return 0;
    }
    // Large enough buffers and chunks let whole blocks through the vector path.
    const std::size_t bufferSize = provider.ConsumeIntegralInRange<std::size_t>(1, 8192);
    const auto width = provider.ConsumeBool() ? kestrand::TTranscriber::TVectorWidth::Widest
                                              : kestrand::TTranscriber::TVectorWidth::Baseline;
    const std::size_t chunkSeed = provider.ConsumeIntegral<std::uint32_t>();
    const std::string input = provider.ConsumeRemainingBytesAsString();

    kestrand::testing::TStringSink sink;
    kestrand::TTranscriber transcriber(before, after, sink, bufferSize, width);
    std::size_t chunkState = chunkSeed;
    kestrand::testing::FeedInChunks(transcriber, input, [&chunkState]() -> std::size_t {
        chunkState = chunkState * 6364136223846793005ULL + 1442695040888963407ULL;
        return 1 + (chunkState >> 33) % 1000;
    });

    if (sink.Bytes != kestrand::testing::ReferenceTranscription(input, before, after)) {
        std::abort();
    }
    return 0;
}
