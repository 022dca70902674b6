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

// The driver over the scanners of findings/: it makes each block's masks once, counts the line
// ends and tabs from them, and hands a block on, byte by byte, only where its masks hold what a
// scanner takes: a code, a byte from 127 up, the start of a marker, or a tab or lone CR whose
// place is wanted. The hints and the markers' open matches see each chunk as it comes.
struct TInputSummary::TState {
    explicit TState(TSummaryOptions options);

    template <class TBlocks> void ScanChunk(std::string_view chunk);
    template <class TBlocks, bool kMarkers, bool kCharacters>
    void ScanChunkFor(std::string_view chunk);
    // What the scan of a chunk carries from block to block.
    struct TChunkScan {
        blocks::TLineCounts Counts;
        std::uint64_t CrBefore; // the CR of a pair across two blocks
        bool WantsTabs;
        bool WantsCrs;
        bool OthersPass;
    };
    template <class TBlocks, bool kMarkers, bool kCharacters>
    void TakeBlock(TChunkScan& scan, std::size_t at, const TSummaryMasks& masks, const char* next);
    // Out of the hot loop, which keeps its registers for the masks.
    template <class TBlocks, bool kMarkers, bool kCharacters>
    [[gnu::noinline, gnu::flatten]] void LookCloser(std::size_t at, const TSummaryMasks& masks,
                                                    std::uint64_t loneCr);
    void ScanBaseline(std::string_view chunk);
    void ScanWidest(std::string_view chunk);
    void TakeByte(std::size_t at, int bit, const TSummaryMasks& masks, std::uint64_t loneCr,
                  std::uint64_t countedHigh);
    // Whether the codes below 32, other than tabs and line ends, need no look of their own:
    // each has its place, nobody listens, and none is counted on its own.
    bool OtherCodesPassBy() const;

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
      markers_(options_.Before, options_.After),
      lines_(figures_, findings_, options_.CountEachCode), characters_(figures_, findings_) {}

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

bool TInputSummary::TState::OtherCodesPassBy() const {
    constexpr std::uint32_t kLineCodes = 1U << '\n' | 1U << '\r' | 1U << '\t';
    return !options_.CountEachCode && (findings_.OnlyCounted() | kLineCodes) == ~std::uint32_t{0};
}

// The masks read the byte after a block: the chunk's last block goes through a copy, and a
// marker's first byte at its very end waits for the next chunk like any open match.
template <class TBlocks, bool kMarkers, bool kCharacters>
void TInputSummary::TState::ScanChunkFor(std::string_view chunk) {
    chunk_ = chunk;
    const blocks::TMarkerStarts& starts = markers_.Starts();
    TChunkScan scan{{},
                    lines_.PreviousWasCr() ? 1U : 0U,
                    findings_.WantsPlace('\t'),
                    findings_.WantsPlace('\r'),
                    OtherCodesPassBy()};
    std::size_t at = 0;
    for (; at + kBlock < chunk.size(); at += kBlock) {
        const char* const in = chunk.data() + at;
        TakeBlock<TBlocks, kMarkers, kCharacters>(
            scan, at, TBlocks::template SummaryMasks<kMarkers, kCharacters>(in, starts),
            in + kBlock);
    }
    const std::size_t valid = chunk.size() - at;
    char padded[kBlock + 1] = {};
    std::copy_n(chunk.data() + at, valid, padded);
    TSummaryMasks masks = TBlocks::template SummaryMasks<kMarkers, kCharacters>(padded, starts);
    const std::uint64_t validBits =
        valid == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1;
    for (std::uint64_t* mask :
         {&masks.Control, &masks.Lf, &masks.Cr, &masks.Tab, &masks.Marker, &masks.High}) {
        *mask &= validBits;
    }
    if (kMarkers && markers_.MayBegin(chunk.back())) {
        masks.Marker |= std::uint64_t{1} << (valid - 1);
    }
    TakeBlock<TBlocks, kMarkers, kCharacters>(scan, at, masks, nullptr);
    lines_.AddCounts(scan.Counts);
}

// Counts the block's line ends and codes from its masks and looks closer where they hold
// anything more. `next` is the byte after the block, null at the chunk's end, where a CR waits
// for the next chunk to tell whether it is lone.
template <class TBlocks, bool kMarkers, bool kCharacters>
void TInputSummary::TState::TakeBlock(TChunkScan& scan, std::size_t at, const TSummaryMasks& masks,
                                      const char* next) {
    blocks::TLineCounts& counts = scan.Counts;
    counts.Lf += TBlocks::Count(masks.Lf);
    counts.Cr += TBlocks::Count(masks.Cr);
    counts.Tab += TBlocks::Count(masks.Tab);
    counts.CrLf += TBlocks::Count(masks.Lf & (masks.Cr << 1 | scan.CrBefore));
    scan.CrBefore = masks.Cr >> 63;
    const std::uint64_t others = masks.Control & ~(masks.Lf | masks.Cr | masks.Tab);
    counts.Others += TBlocks::Count(others);
    std::uint64_t loneCr = 0;
    if (scan.WantsCrs) {
        loneCr = masks.Cr & ~(masks.Lf >> 1);
        if (loneCr != 0) { // seldom, where the CRs are those of pairs
            loneCr &= next != nullptr ? ~(static_cast<std::uint64_t>(*next == '\n') << 63)
                                      : (std::uint64_t{1} << (chunk_.size() - at - 1)) - 1;
        }
    }
    if (((scan.OthersPass ? 0 : others) | masks.Marker | masks.High |
         (scan.WantsTabs ? masks.Tab : 0) | loneCr) != 0) {
        LookCloser<TBlocks, kMarkers, kCharacters>(at, masks, loneCr);
        scan.WantsTabs = findings_.WantsPlace('\t');
        scan.WantsCrs = findings_.WantsPlace('\r');
        scan.OthersPass = OtherCodesPassBy();
    }
}

template <class TBlocks, bool kMarkers, bool kCharacters>
void TInputSummary::TState::LookCloser(std::size_t at, const TSummaryMasks& masks,
                                       std::uint64_t loneCr) {
    const char* const in = chunk_.data() + at;
    findings::TCharacterScanner::TSorted characters{masks.High, 0, characters_.DecodedUntil()};
    if constexpr (kCharacters) {
        if (findings_.InvalidOnlyCounted() &&
            at + kBlock + kLongestCharacter - 1 <= chunk_.size()) {
            characters = characters_.Sort<TBlocks>(in, offset_ + at, masks.High);
        }
    }
    std::uint64_t closer = (masks.Control & ~(masks.Lf | masks.Cr | masks.Tab)) | characters.Look |
                           masks.Marker | (findings_.WantsPlace('\t') ? masks.Tab : 0) | loneCr;
    // What was only counted when the block began: a code whose first place comes up in the
    // block goes on through TakeByte, which leaves tabs and CRs to the masks' counts.
    const std::uint32_t counted = findings_.OnlyCounted();
    constexpr std::uint32_t kLineCodes = 1U << '\n' | 1U << '\r' | 1U << '\t';
    if ((counted | kLineCodes) == ~std::uint32_t{0}) {
        // Every other code is only counted, in a loop that does nothing else.
        const std::uint64_t others =
            masks.Control & ~(masks.Lf | masks.Cr | masks.Tab | masks.Marker);
        if (options_.CountEachCode) {
            for (std::uint64_t bits = others; bits != 0; bits &= bits - 1) {
                const auto code = static_cast<unsigned char>(in[std::countr_zero(bits)]);
                ++figures_.Codes[code].Count;
            }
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
                figures_.Codes[value].Count += options_.CountEachCode ? 1 : 0;
                continue;
            }
            if (characters_.CountedAsInvalid(chunk_, byteAt, offset_)) {
                continue;
            }
        }
        TakeByte(byteAt, bit, masks, loneCr, characters.Counted);
    }
    characters_.DecodedTo(characters.DecodedUntil);
}

void TInputSummary::TState::TakeByte(std::size_t at, int bit, const TSummaryMasks& masks,
                                     std::uint64_t loneCr, std::uint64_t countedHigh) {
    const auto place = [this, at] { return lines_.PlaceAt(at); };
    const char byte = chunk_[at];
    if ((masks.Marker >> bit & 1) != 0) {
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

void TInputSummary::Finish(const std::array<std::uint64_t, 32>& codeCounts) {
    Finish();
    for (unsigned code = 0; code < codeCounts.size(); ++code) {
        state_->figures_.Codes[code].Count = codeCounts[code];
    }
}

const TSummaryFigures& TInputSummary::Figures() const {
    return state_->figures_;
}

} // namespace kestrand
