/*
 * Keeps running totals of line ends and codes from chunk to chunk, and turns an offset in the
 * current chunk into a line and column. Each chunk must be non-empty and goes through Begin, which
 * settles a CR left at the end of the one before, and then AddCounts; Finish comes last. The place
 * cursor starts as a copy of the totals, so raising them does not disturb it.
 */
#include "transcription/findings/line_scanner.h"

#include <cstring>

namespace kestrand::findings {

void TLineScanner::Begin(std::string_view chunk, std::uint64_t offset) {
    if (previousWasCr_ && chunk.front() != '\n') {
        TakeLastCr();
    }
    openCr_.reset();
    chunk_ = chunk;
    offset_ = offset;
    cursor_ = {0, lineFeeds_, lineStart_};
}

TPlace TLineScanner::PlaceAt(std::size_t at) {
    for (const char* next; cursor_.At < at;
         cursor_.At = static_cast<std::size_t>(next - chunk_.data()) + 1) {
        next = static_cast<const char*>(
            std::memchr(chunk_.data() + cursor_.At, '\n', at - cursor_.At));
        if (next == nullptr) {
            cursor_.At = at;
            break;
        }
        ++cursor_.LineFeeds;
        cursor_.LineStart = offset_ + static_cast<std::uint64_t>(next - chunk_.data()) + 1;
    }
    return {cursor_.LineFeeds + 1, offset_ + at - cursor_.LineStart + 1};
}

// The CR that ended the last chunk, which the next byte showed to be lone.
void TLineScanner::TakeLastCr() {
    if (counting_ == TCodeCounting::Caller) {
        return;
    }
    ++loneCarriageReturns_;
    if (openCr_) {
        const TPlace place = *openCr_;
        TakeCode('\r', [place] { return place; });
    }
}

void TLineScanner::AddCounts(const blocks::TLineCounts& counts) {
    // PlaceAt never moves back, so the places of earlier bytes in the chunk must be asked for
    // before this.
    if (chunk_.back() == '\r' && counting_ != TCodeCounting::Caller && findings_.WantsPlace('\r')) {
        openCr_ = PlaceAt(chunk_.size() - 1);
    }
    carriageReturns_ += counts.Cr;
    loneCarriageReturns_ += counts.LoneCr;
    figures_.Codes['\t'].Count += counts.Tab;
    otherCodes_ += counts.Others;
    lineFeeds_ += counts.Lf;
    if (counts.Lf > 0) {
        lineStart_ = offset_ + chunk_.rfind('\n') + 1;
    }
    previousWasCr_ = chunk_.back() == '\r';
    anyByte_ = true;
    lastByte_ = chunk_.back();
}

void TLineScanner::Finish() {
    if (previousWasCr_) {
        TakeLastCr();
        openCr_.reset();
        previousWasCr_ = false;
    }
    figures_.Cr = loneCarriageReturns_;
    // For "a\r\nb\rc\n" there are 2 CRs, 1 of them lone, and 2 LFs: Cr 1, CrLf 1, Lf 1.
    figures_.CrLf = carriageReturns_ - loneCarriageReturns_;
    figures_.Lf = lineFeeds_ - figures_.CrLf;
    figures_.Codes['\r'].Count = figures_.Cr;
    figures_.MarkedCodes = otherCodes_ + figures_.Codes['\t'].Count + figures_.Cr;
    figures_.LastLineUnterminated = anyByte_ && lastByte_ != '\n';
    // Only LFs end lines here, so a last line ending in a lone CR still adds one; empty input has
    // 0 lines.
    figures_.Lines = lineFeeds_ + (figures_.LastLineUnterminated ? 1 : 0);
}

} // namespace kestrand::findings
