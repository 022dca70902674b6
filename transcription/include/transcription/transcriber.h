#pragma once

#include "transcription/byte_sink.h"
#include "transcription/page_buffer.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand {

// Turns input bytes into marked-up lines ended by CR LF, streaming: the input may arrive in
// chunks of any size and the output leaves in pieces, so neither is ever held whole.
//
// Every byte below 32 except LF becomes Before + its decimal value + After; LF ends the line;
// bytes from 32 up are copied. A line whose text ends with the CR marker (Before "13" After)
// when its LF arrives loses that marker once, so CR LF becomes a plain line break.
class TTranscriber {
public:
    // As large as one read of the input.
    static constexpr std::size_t kDefaultBufferSize = std::size_t{256} * 1024;
    // The vector instructions of the hot loop: the widest this CPU has, or the baseline every
    // CPU of the architecture has. The output is the same either way.
    enum class TVectorWidth { Widest, Baseline };

    TTranscriber(std::string_view before, std::string_view after, TByteSink& sink,
                 std::size_t bufferSize = kDefaultBufferSize,
                 TVectorWidth width = TVectorWidth::Widest);

    // From now on, counts each code it marks, by value (CodeCounts): a CR LF split by the end
    // of a chunk is no lone CR, and an LF is never marked.
    void CountCodes();
    const std::array<std::uint64_t, 32>& CodeCounts() const { return codeCounts_; }

    void Feed(std::string_view chunk);
    // Ends an unfinished last line and hands every remaining byte to the sink.
    void Finish();

private:
    template <class TBlocks, bool kCount> void FeedBlocks(std::string_view chunk);
    void FeedBaseline(std::string_view chunk);
    void FeedWidest(std::string_view chunk);
    void Drain();

    void (TTranscriber::*feed_)(std::string_view);
    bool counting_ = false;
    std::array<std::uint64_t, 32> codeCounts_{};
    bool endedWithCr_ = false; // the last chunk, whose CR the next one's LF may pair

    std::string crMarker_;
    // The expansion of each control byte, every one in a slot of expansionSlot_ bytes (whole
    // pieces of 16) padded with zeros, so that it is copied in fixed-size pieces.
    std::vector<char> expansions_;
    std::array<std::size_t, 32> expansionSizes_{};
    std::size_t expansionSlot_;
    TByteSink& sink_;
    std::size_t capacity_;
    // The sink is handed slices from its start, which is a page's.
    TPageBuffer buffer_;
    // The output not yet handed to the sink ends at out_. The current line's bytes in the
    // buffer start at lineStart_; they are the whole line or at least its last
    // crMarker_.size() bytes, so the cut at LF can always be decided from the buffer alone.
    char* out_;
    char* lineStart_;
};

} // namespace kestrand
