#pragma once

#include "transcription/block_masks.h"
#include "transcription/input_summary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand::findings {

// Counts the markers as they already occur in the input, each without overlapping its last
// occurrence counted, across reads. It is shown the bytes that may begin one (where the block
// masks find the first two bytes of one, or the first at a chunk's end), and each new chunk
// settles the matches the last one left open. The place of an occurrence is worked out only while
// none has been counted: a later one cannot be the first.
class TMarkerScanner {
public:
    // An empty marker is not looked for.
    TMarkerScanner(std::string_view before, std::string_view after);

    bool Empty() const { return searches_.empty(); }
    const blocks::TMarkerStarts& Starts() const { return starts_; }
    // Whether a chunk's last byte may begin a marker that the next chunk completes.
    bool MayBegin(char byte) const { return byte == starts_.First[0] || byte == starts_.First[1]; }

    // The byte at `at` of `chunk`, which starts at `offset` in the input, may begin a marker;
    // `place` gives its place.
    template <class TPlaceOf>
    void Candidate(std::string_view chunk, std::size_t at, std::uint64_t offset,
                   const TPlaceOf& place);
    // The bytes that come next (a chunk, before it is scanned), or the end (`last`).
    void Settle(std::string_view next, bool last);

    const TTally& Before() const { return before_; }
    const TTally& After() const { return after_; }

private:
    // A place where a marker may begin, while its bytes arrive.
    struct TOpenMatch {
        std::uint64_t Start;
        std::size_t Matched;
        TPlace Place;
    };
    struct TSearch {
        std::string Text;
        TTally* Tally;
        std::uint64_t FreeFrom = 0; // where the last occurrence counted ends
        // In the order of their starts; at most one per byte of the marker.
        std::vector<TOpenMatch> Open;
    };

    static void CountCompleteMatches(TSearch& search);

    TTally before_;
    TTally after_;
    std::vector<TSearch> searches_;
    blocks::TMarkerStarts starts_;
};

template <class TPlaceOf>
void TMarkerScanner::Candidate(std::string_view chunk, std::size_t at, std::uint64_t offset,
                               const TPlaceOf& place) {
    for (std::size_t i = 0; i < searches_.size(); ++i) {
        TSearch& search = searches_[i];
        const std::string_view bytes = chunk.substr(at, search.Text.size());
        if (chunk[at] != starts_.First[i] || !search.Text.starts_with(bytes)) {
            continue;
        }
        search.Open.push_back(
            {offset + at, bytes.size(), search.Tally->Count == 0 ? place() : TPlace{}});
        CountCompleteMatches(search);
    }
}

} // namespace kestrand::findings
