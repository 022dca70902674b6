#pragma once

#include "transcription/block_masks.h"
#include "transcription/findings/finding_stream.h"
#include "transcription/input_summary.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrand::findings {

// The line ends and the codes the output marks, across reads, and the place of any byte of the
// chunk being scanned. The first look counts a chunk's LFs, CRs, lone CRs and codes (AddCounts);
// every other code, and a tab or lone CR whose place is wanted, is taken one by one (TakeCode). A
// CR that ends a chunk waits for the next byte to tell whether an LF follows.
class TLineScanner {
public:
    // Without each code counted, only the codes' total is, with tabs and lone CRs; where the
    // caller counts them, neither they nor the CRs are.
    TLineScanner(TSummaryFigures& figures, TFindingStream& findings, TCodeCounting counting)
        : figures_(figures), findings_(findings), counting_(counting) {}

    // The chunk about to be scanned, at `offset` in the input.
    void Begin(std::string_view chunk, std::uint64_t offset);
    // The place of the chunk's byte at `at`; asked for in the order of the bytes.
    TPlace PlaceAt(std::size_t at);
    // What the first look counted over the whole chunk, in which a CR at the end is not lone.
    void AddCounts(const blocks::TLineCounts& counts);
    // A code the output marks, at the place `place` gives; tabs and CRs are counted by the first
    // look.
    template <class TPlaceOf> void TakeCode(unsigned code, const TPlaceOf& place);
    // Settles the last CR and works out the figures from the counts.
    void Finish();

private:
    void TakeLastCr();

    // How far the lines of the chunk have been counted, for the places of what it holds.
    struct TLineCursor {
        std::size_t At = 0;
        std::uint64_t LineFeeds = 0;
        std::uint64_t LineStart = 0;
    };

    TSummaryFigures& figures_;
    TFindingStream& findings_;
    TCodeCounting counting_;
    std::string_view chunk_;
    std::uint64_t offset_ = 0; // of the chunk
    TLineCursor cursor_;
    std::uint64_t lineFeeds_ = 0;
    std::uint64_t lineStart_ = 0; // of the line the last chunk ended in
    std::uint64_t carriageReturns_ = 0;
    std::uint64_t loneCarriageReturns_ = 0;
    std::uint64_t otherCodes_ = 0;
    bool previousWasCr_ = false;
    bool anyByte_ = false;
    char lastByte_ = 0;
    // The last chunk's last byte, a CR whose place is wanted, until the next byte tells whether
    // an LF follows it.
    std::optional<TPlace> openCr_;
};

template <class TPlaceOf> void TLineScanner::TakeCode(unsigned code, const TPlaceOf& place) {
    TTally& tally = figures_.Codes[code];
    if (code != '\t' && code != '\r' &&
        counting_ == TCodeCounting::Each) { // the first look counts tabs, CRs
        ++tally.Count;
    }
    findings_.Found(tally, TFinding::TKind::Code, code, place, findings_.Listens(code));
}

} // namespace kestrand::findings
