#include "transcription/input_summary.h"

#include "transcription/block_instructions.h"
#include "transcription/findings/character_scanner.h"
#include "transcription/findings/finding_stream.h"
#include "transcription/findings/hint_scanner.h"
#include "transcription/findings/line_scanner.h"
#include "transcription/findings/marker_scanner.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace kestrand {

namespace {

using blocks::kBlock;
using blocks::TSummaryMasks;

constexpr std::size_t kLongestCharacter = 4;

} // namespace

int WatchedIndex(char32_t codePoint) {
    const auto found = std::ranges::lower_bound(kWatchedCharacters, codePoint);
    return found != kWatchedCharacters.end() && *found == codePoint
               ? static_cast<int>(found - kWatchedCharacters.begin())
               : -1;
}

// The driver over the scanners of findings/: it runs the lanes over every block, makes a
// block's masks where the lanes ask for a closer look, and hands each scanner the bytes it
// takes; the hints and the markers' open matches see each chunk as it comes.
struct TInputSummary::TState {
    explicit TState(TSummaryOptions options);

    template <class TBlocks> void ScanChunk(std::string_view chunk);
    template <class TBlocks, bool kMarkers, bool kCharacters>
    void ScanChunkFor(std::string_view chunk);
    // Out of the hot loop, which keeps its registers for the lanes.
    template <class TBlocks, bool kMarkers, bool kCharacters>
    [[gnu::noinline, gnu::flatten]] void LookCloser(std::size_t at, std::size_t valid);
    void ScanBaseline(std::string_view chunk);
    void ScanWidest(std::string_view chunk);
    void TakeByte(std::size_t at, int bit, std::uint64_t loneCr, std::uint64_t countedHigh);

    TSummaryOptions options_;
    TSummaryFigures figures_;
    void (TState::*scan_)(std::string_view);
    findings::TFindingStream findings_;
    findings::TMarkerScanner markers_;

    std::uint64_t offset_ = 0; // of the chunk being scanned
    std::string_view chunk_;
    findings::TLineScanner lines_;
    findings::TCharacterScanner characters_;
    findings::THintScanner hints_;
};

TInputSummary::TState::TState(TSummaryOptions options)
    : options_(std::move(options)),
      scan_(options_.WidestVectors && vectors::WideAvailable() ? &TState::ScanWidest
                                                               : &TState::ScanBaseline),
      findings_(figures_, options_.Listener, options_.ListenedCodes),
      markers_(options_.Before, options_.After), lines_(figures_, findings_),
      characters_(figures_, findings_) {}

void TInputSummary::TState::ScanBaseline(std::string_view chunk) {
    ScanChunk<blocks::baseline::TBlocks>(chunk);
}

[[KESTRAND_WIDE_TARGET gnu::flatten]] void
TInputSummary::TState::ScanWidest(std::string_view chunk) {
    ScanChunk<blocks::wide::TBlocks>(chunk);
}

template <class TBlocks> void TInputSummary::TState::ScanChunk(std::string_view chunk) {
    if (markers_.Empty()) {
        options_.Characters ? ScanChunkFor<TBlocks, false, true>(chunk)
                            : ScanChunkFor<TBlocks, false, false>(chunk);
    } else {
        options_.Characters ? ScanChunkFor<TBlocks, true, true>(chunk)
                            : ScanChunkFor<TBlocks, true, false>(chunk);
    }
}

// The lanes count the line ends and tabs of every block; a block is looked at byte by byte
// only where it holds another code, a byte from 127 up, a marker's first byte, or a tab or
// lone CR whose place is wanted. The lanes read a byte on either side of a block: the first
// and the last block of a chunk go through a copy that holds those bytes where they are known.
template <class TBlocks, bool kMarkers, bool kCharacters>
void TInputSummary::TState::ScanChunkFor(std::string_view chunk) {
    chunk_ = chunk;
    typename TBlocks::TLanes lanes(markers_.FirstByte(), markers_.SecondByte());
    const auto closerLookAt = [this] {
        return blocks::TCloserLook{findings_.WantsPlace('\t'), findings_.WantsPlace('\r')};
    };
    blocks::TCloserLook closerLook = closerLookAt();
    const auto tally = [&](const char* in, std::size_t at, std::size_t valid) {
        if (lanes.template Tally<kMarkers, kCharacters>(in, closerLook)) {
            LookCloser<TBlocks, kMarkers, kCharacters>(at, valid);
            closerLook = closerLookAt();
        }
    };
    blocks::TLaneTotals totals;
    int blocks = 0;
    for (std::size_t at = 0; at < chunk.size(); at += kBlock) {
        if (at > 0 && at + kBlock < chunk.size()) {
            tally(chunk.data() + at, at, kBlock);
        } else {
            const std::size_t valid = std::min(kBlock, chunk.size() - at);
            char around[kBlock + 2];
            std::fill(std::begin(around), std::end(around), ' ');
            around[0] = at > 0 ? chunk[at - 1] : lines_.PreviousWasCr() ? '\r' : ' ';
            std::copy_n(chunk.data() + at, valid, around + 1);
            if (at + valid < chunk.size()) {
                around[valid + 1] = chunk[at + valid];
            }
            tally(around + 1, at, valid);
        }
        if (++blocks == TBlocks::TLanes::kBlocksPerTally) {
            lanes.AddTo(totals);
            blocks = 0;
        }
    }
    lanes.AddTo(totals);
    lines_.AddLanes(totals);
}

template <class TBlocks, bool kMarkers, bool kCharacters>
void TInputSummary::TState::LookCloser(std::size_t at, std::size_t valid) {
    const char* in = chunk_.data() + at;
    char padded[kBlock];
    if (valid < kBlock) { // the chunk's last bytes: its end is no end of readable memory
        std::fill(std::copy_n(in, valid, padded), std::end(padded), '\0');
        in = padded;
    }
    TSummaryMasks masks = TBlocks::template SummaryMasks<kMarkers, kCharacters>(
        in, markers_.FirstByte(), markers_.SecondByte());
    const std::uint64_t validBits =
        valid == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1;
    for (std::uint64_t* mask :
         {&masks.Control, &masks.Lf, &masks.Cr, &masks.Tab, &masks.Marker, &masks.High}) {
        *mask &= validBits;
    }
    // A CR is lone when the byte after it is known and is no LF; the chunk's last byte waits.
    const std::uint64_t lastBit = std::uint64_t{1} << (valid - 1);
    const bool nextKnown = at + valid < chunk_.size();
    std::uint64_t followedByLf = masks.Lf >> 1;
    if (nextKnown && chunk_[at + valid] == '\n') {
        followedByLf |= lastBit;
    }
    const std::uint64_t loneCr =
        masks.Cr & ~followedByLf & (nextKnown ? ~std::uint64_t{0} : ~lastBit);
    findings::TCharacterScanner::TSorted characters{masks.High, 0, characters_.DecodedUntil()};
    if constexpr (kCharacters) {
        if (findings_.InvalidOnlyCounted() &&
            at + kBlock + kLongestCharacter - 1 <= chunk_.size()) {
            characters = characters_.Sort<TBlocks>(chunk_.data() + at, offset_ + at, masks.High);
        }
    }
    std::uint64_t closer = (masks.Control & ~(masks.Lf | masks.Cr | masks.Tab)) | characters.Look |
                           masks.Marker | (findings_.WantsPlace('\t') ? masks.Tab : 0) |
                           (findings_.WantsPlace('\r') ? loneCr : 0);
    // What was only counted when the block began: a code whose first place comes up in the
    // block goes on through TakeByte, which leaves tabs and CRs to the lanes.
    const std::uint32_t counted = findings_.OnlyCounted();
    constexpr std::uint32_t kInLanes = 1U << '\n' | 1U << '\r' | 1U << '\t';
    if ((counted | kInLanes) == ~std::uint32_t{0}) {
        // Every other code is only counted, in a loop that does nothing else.
        const std::uint64_t others =
            masks.Control & ~(masks.Lf | masks.Cr | masks.Tab | masks.Marker);
        for (std::uint64_t bits = others; bits != 0; bits &= bits - 1) {
            const auto code = static_cast<unsigned char>(in[std::countr_zero(bits)]);
            ++figures_.Codes[code].Count;
        }
        closer &= ~others;
    }
    while (closer != 0) {
        const int bit = std::countr_zero(closer);
        closer &= closer - 1;
        const std::size_t byteAt = at + static_cast<std::size_t>(bit);
        const auto value = static_cast<unsigned char>(chunk_[byteAt]);
        if ((masks.Marker >> bit & 1) == 0) {
            if (value < 32 && (counted >> value & 1) != 0) {
                ++figures_.Codes[value].Count;
                continue;
            }
            if (characters_.CountedAsInvalid(chunk_, byteAt, offset_)) {
                continue;
            }
        }
        TakeByte(byteAt, bit, loneCr, characters.Counted);
    }
    characters_.DecodedTo(characters.DecodedUntil);
}

void TInputSummary::TState::TakeByte(std::size_t at, int bit, std::uint64_t loneCr,
                                     std::uint64_t countedHigh) {
    const auto place = [this, at] { return lines_.PlaceAt(at); };
    const char byte = chunk_[at];
    if (!markers_.Empty() && (byte == markers_.FirstByte() || byte == markers_.SecondByte())) {
        markers_.Candidate(chunk_, at, offset_, place);
    }
    const auto value = static_cast<unsigned char>(byte);
    if (value < 32) {
        if (value != '\n' && (value != '\r' || (loneCr >> bit & 1) != 0)) {
            lines_.TakeCode(value, place);
        }
        return;
    }
    if (value >= 127 && options_.Characters && (countedHigh >> bit & 1) == 0) {
        characters_.Take(chunk_, at, offset_, place);
    }
}

TInputSummary::TInputSummary(TSummaryOptions options)
    : state_(std::make_unique<TState>(std::move(options))) {}

TInputSummary::~TInputSummary() = default;

void TInputSummary::Feed(std::string_view chunk) {
    if (chunk.empty()) {
        return;
    }
    TState& s = *state_;
    s.lines_.Begin(chunk, s.offset_);
    s.characters_.Settle(chunk, s.offset_, false);
    s.markers_.Settle(chunk, false);
    s.hints_.Feed(chunk);
    (s.*s.scan_)(chunk);
    s.offset_ += chunk.size();
}

void TInputSummary::Finish() {
    TState& s = *state_;
    s.lines_.Finish();
    s.characters_.Settle({}, s.offset_, true);
    s.markers_.Settle({}, true);
    s.figures_.Before = s.markers_.Before();
    s.figures_.After = s.markers_.After();
    s.figures_.Hints = s.hints_.Hints();
}

const TSummaryFigures& TInputSummary::Figures() const {
    return state_->figures_;
}

} // namespace kestrand
