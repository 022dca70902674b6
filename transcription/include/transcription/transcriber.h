#pragma once

#include "transcription/byte_sink.h"
#include "transcription/marked_codes.h"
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

    // From the start, counts and places each code it marks and counts the line ends it keeps
    // (Marked); a CR LF split by the end of a chunk is a pair. Before the first Feed.
    void CountCodes();
    TMarkedCodes Marked() const;

    void Feed(std::string_view chunk);
    // Ends an unfinished last line and hands every remaining byte to the sink.
    void Finish();

private:
    template <class TBlocks, bool kCount> void FeedBlocks(std::string_view chunk);
    void FeedBaseline(std::string_view chunk);
    void FeedWidest(std::string_view chunk);
    void Drain();
    void PlaceFirstCodes(std::string_view chunk, const std::array<std::uint64_t, 32>& countsBefore);

    void (TTranscriber::*feed_)(std::string_view);
    // Counting: the codes, the first place of each, the pairs and the LFs alone; and for the
    // places, the chunk's offset in the input, the LFs before it and where its first line
    // starts (kept only while a code is unmet).
    bool counting_ = false;
    std::array<std::uint64_t, 32> codeCounts_{};
    std::array<TPlace, 32> firstPlaces_{};
    std::uint64_t crLfs_ = 0;
    std::uint64_t lfs_ = 0;
    std::uint64_t offset_ = 0;
    std::uint64_t linesBefore_ = 0;
    std::uint64_t lineStartOffset_ = 0;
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
