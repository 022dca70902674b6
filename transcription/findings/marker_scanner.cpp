/*
 * Finds both markers in a stream of chunks by holding partial matches open until later bytes
 * decide them. Candidate opens matches, Settle extends or drops those left from before, and both
 * then count the completed ones. Each search has its own limit on overlap, so the two markers may
 * overlap each other. The searches point at this object's own tallies, so a copy would count into
 * the original's.
 */
#include "transcription/findings/marker_scanner.h"

#include <algorithm>

namespace kestrand::findings {

TMarkerScanner::TMarkerScanner(std::string_view before, std::string_view after) {
    for (auto [text, tally] : {std::pair{before, &before_}, std::pair{after, &after_}}) {
        if (!text.empty()) {
            const std::size_t i = searches_.size();
            starts_.First[i] = text.front();
            starts_.Second[i] = text.size() > 1 ? text[1] : '\0';
            starts_.AnySecond[i] = text.size() == 1;
            searches_.push_back({std::string(text), tally, 0, {}});
        }
    }
    // MayBegin compares both slots, so a single marker fills the second as well.
    if (searches_.size() == 1) {
        starts_.First[1] = starts_.First[0];
        starts_.Second[1] = starts_.Second[0];
        starts_.AnySecond[1] = starts_.AnySecond[0];
    }
}

// The open matches with the bytes that came after them: each goes on, completes or fails.
void TMarkerScanner::Settle(std::string_view next, bool last) {
    for (TSearch& search : searches_) {
        std::erase_if(search.Open, [&](TOpenMatch& match) {
            // With "abc" open after "a", a chunk "b" leaves it open at 2 bytes, and a following
            // "cd" completes it.
            const std::string_view wanted = std::string_view(search.Text).substr(match.Matched);
            const std::string_view bytes = next.substr(0, wanted.size());
            if (!wanted.starts_with(bytes)) {
                return true;
            }
            match.Matched += bytes.size();
            return last && match.Matched < search.Text.size();
        });
        CountCompleteMatches(search);
    }
}

// Counts the complete matches in the order of their starts, each unless it overlaps the last
// one counted.
void TMarkerScanner::CountCompleteMatches(TSearch& search) {
    // Stops at the first match still open, since whether that one counts decides if a later one
    // overlaps it.
    const auto complete = std::ranges::find_if(
        search.Open, [&](const TOpenMatch& match) { return match.Matched < search.Text.size(); });
    for (auto match = search.Open.begin(); match != complete; ++match) {
        if (match->Start >= search.FreeFrom) {
            if (search.Tally->Count++ == 0) {
                search.Tally->First = match->Place;
            }
            // For "aa" in "aaa", the match at 0 sets this to 2, so the one at 1 is skipped.
            search.FreeFrom = match->Start + search.Text.size();
        }
    }
    search.Open.erase(search.Open.begin(), complete);
}

} // namespace kestrand::findings
