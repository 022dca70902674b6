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
#include <type_traits>

namespace kestrand {

namespace {

using blocks::kBlock;
using blocks::TSummaryMasks;

constexpr std::size_t kLongestCharacter = 4;

// A bit for each of a block's first `count` bytes, and the bit of the last of them.
std::uint64_t FirstBytes(std::size_t count) {
    return count >= kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
std::uint64_t LastOfFirstBytes(std::size_t count) {
    return FirstBytes(count) & ~FirstBytes(count - 1);
}

} // namespace

int WatchedIndex(char32_t codePoint) {
    const auto found = std::ranges::lower_bound(kWatchedCharacters, codePoint);
    return found != kWatchedCharacters.end() && *found == codePoint
               ? static_cast<int>(found - kWatchedCharacters.begin())
               : -1;
}

// The driver over the scanners of findings/: a first look at every block counts its line ends
// (and its codes, where the summary counts them) and finds the bytes that want a closer look; a
// block that holds any has its masks made, and each scanner is handed the bytes it takes: a
// code, a byte from 127 up, the start of a marker, a tab or lone CR whose place is wanted. The
// hints and the markers' open matches see each chunk as it comes.
struct TInputSummary::TState {
    explicit TState(TSummaryOptions options);

    template <class TBlocks, bool... kChosen> void ScanChunk(std::string_view chunk);
    template <class TBlocks, bool kMarkers, bool kCharacters, bool kCodes>
    void ScanChunkFor(std::string_view chunk);
    // Out of the hot loop, which keeps its registers for the first look: one for each
    // instruction set, compiled for it.
    void LookCloserBaseline(std::size_t at, const blocks::TCloserLook& look);
    void LookCloserWidest(std::size_t at, const blocks::TCloserLook& look);
    template <class TBlocks> void LookCloser(std::size_t at, const blocks::TCloserLook& look);
    void ScanBaseline(std::string_view chunk);
    void ScanWidest(std::string_view chunk);
    void TakeByte(std::size_t at, int bit, const TSummaryMasks& masks, std::uint64_t loneCr,
                  std::uint64_t countedHigh);
    // Whether the codes below 32, other than tabs and line ends, want a look of their own: one
    // has no place yet, is listened for, or is counted on its own.
    bool OtherCodesWanted() const;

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
      markers_(options_.Before, options_.After), lines_(figures_, findings_, options_.CodeCounting),
      characters_(figures_, findings_) {}

void TInputSummary::TState::ScanBaseline(std::string_view chunk) {
    ScanChunk<blocks::baseline::TBlocks>(chunk);
}

[[KESTRAND_WIDE_TARGET gnu::flatten]] void
TInputSummary::TState::ScanWidest(std::string_view chunk) {
    ScanChunk<blocks::wide::TBlocks>(chunk);
}

// Chooses the loop made for what is looked for, one choice after the other: markers,
// characters, codes counted here.
template <class TBlocks, bool... kChosen>
void TInputSummary::TState::ScanChunk(std::string_view chunk) {
    constexpr std::size_t kMade = sizeof...(kChosen);
    if constexpr (kMade == 3) {
        ScanChunkFor<TBlocks, kChosen...>(chunk);
    } else {
        const bool next = kMade == 0   ? !markers_.Empty()
                          : kMade == 1 ? options_.Characters
                                       : options_.CodeCounting != TCodeCounting::Caller;
        next ? ScanChunk<TBlocks, kChosen..., true>(chunk)
             : ScanChunk<TBlocks, kChosen..., false>(chunk);
    }
}

bool TInputSummary::TState::OtherCodesWanted() const {
    constexpr std::uint32_t kLineCodes = 1U << '\n' | 1U << '\r' | 1U << '\t';
    return options_.CodeCounting == TCodeCounting::Each ||
           (findings_.OnlyCounted() | kLineCodes) != ~std::uint32_t{0};
}

// The first look reads the byte after a block: the chunk's last block goes through a copy, in
// which a CR at the very end looks lone until the next chunk tells, and a marker's first byte
// there waits for it like any open match.
template <class TBlocks, bool kMarkers, bool kCharacters, bool kCodes>
void TInputSummary::TState::ScanChunkFor(std::string_view chunk) {
    chunk_ = chunk;
    typename TBlocks::template TFirstLook<kMarkers, kCharacters, kCodes> look(markers_.Starts());
    const auto lookAtWhatIsWanted = [&] {
        look.LookAt(OtherCodesWanted(), findings_.WantsPlace('\t'), findings_.WantsPlace('\r'));
    };
    lookAtWhatIsWanted();
    blocks::TLineCounts counts;
    int blocks = 0;
    for (std::size_t at = 0; at < chunk.size(); at += kBlock) {
        blocks::TCloserLook closer;
        if (at + kBlock < chunk.size()) {
            closer = look.Look(chunk.data() + at);
        } else {
            const std::size_t valid = chunk.size() - at;
            char padded[kBlock + 1];
            std::fill(std::copy_n(chunk.data() + at, valid, padded), std::end(padded), ' ');
            closer = look.Look(padded);
            closer.Keep(FirstBytes(valid));
            if (kMarkers && markers_.MayBegin(chunk.back())) {
                closer.Markers |= LastOfFirstBytes(valid);
            }
        }
        if (closer.Any() != 0) {
            if constexpr (std::is_same_v<TBlocks, blocks::wide::TBlocks>) {
                LookCloserWidest(at, closer);
            } else {
                LookCloserBaseline(at, closer);
            }
            lookAtWhatIsWanted();
        }
        if (++blocks ==
            TBlocks::template TFirstLook<kMarkers, kCharacters, kCodes>::kBlocksPerTally) {
            look.AddTo(counts);
            blocks = 0;
        }
    }
    look.AddTo(counts);
    if (kCodes && chunk.back() == '\r') {
        --counts.LoneCr; // the next chunk tells
    }
    lines_.AddCounts(counts);
}

[[gnu::noinline, gnu::flatten]] void
TInputSummary::TState::LookCloserBaseline(std::size_t at, const blocks::TCloserLook& look) {
    LookCloser<blocks::baseline::TBlocks>(at, look);
}

[[ KESTRAND_WIDE_TARGET gnu::noinline, gnu::flatten ]] void
TInputSummary::TState::LookCloserWidest(std::size_t at, const blocks::TCloserLook& look) {
    LookCloser<blocks::wide::TBlocks>(at, look);
}

// The first look's markers and high bytes serve as they are; a block with a code to look at
// gets the masks of its codes and line ends too.
template <class TBlocks>
void TInputSummary::TState::LookCloser(std::size_t at, const blocks::TCloserLook& look) {
    const std::size_t valid = std::min(kBlock, chunk_.size() - at);
    const char* in = chunk_.data() + at;
    char padded[kBlock + 1];
    if (at + kBlock >= chunk_.size()) { // the chunk's end is no end of readable memory
        std::fill(std::copy_n(in, valid, padded), std::end(padded), '\0');
        in = padded;
    }
    TSummaryMasks masks{.Marker = look.Markers, .High = look.High};
    if (look.Codes != 0) {
        const TSummaryMasks codes = TBlocks::SummaryMasks(in);
        const std::uint64_t validBits = FirstBytes(valid);
        masks.Control = codes.Control & validBits;
        masks.Lf = codes.Lf & validBits;
        masks.Cr = codes.Cr & validBits;
        masks.Tab = codes.Tab & validBits;
    }
    // A CR is lone when the byte after it is known and is no LF; the chunk's last byte waits.
    const std::uint64_t lastBit = LastOfFirstBytes(valid);
    const bool nextKnown = at + valid < chunk_.size();
    std::uint64_t followedByLf = masks.Lf >> 1;
    if (nextKnown && chunk_[at + valid] == '\n') {
        followedByLf |= lastBit;
    }
    const std::uint64_t loneCr =
        masks.Cr & ~followedByLf & (nextKnown ? ~std::uint64_t{0} : ~lastBit);
    findings::TCharacterScanner::TSorted characters{masks.High, 0, characters_.DecodedUntil()};
    if (options_.Characters && findings_.InvalidOnlyCounted() &&
        at + kBlock + kLongestCharacter - 1 <= chunk_.size()) {
        characters = characters_.Sort<TBlocks>(in, offset_ + at, masks.High);
    }
    const bool codes = options_.CodeCounting != TCodeCounting::Caller;
    std::uint64_t closer = characters.Look | masks.Marker |
                           (codes ? (masks.Control & ~(masks.Lf | masks.Cr | masks.Tab)) |
                                        (findings_.WantsPlace('\t') ? masks.Tab : 0) |
                                        (findings_.WantsPlace('\r') ? loneCr : 0)
                                  : 0);
    // What was only counted when the block began: a code whose first place comes up in the
    // block goes on through TakeByte, which leaves tabs and CRs to the first look's counts.
    const std::uint32_t counted = findings_.OnlyCounted();
    const bool countEach = options_.CodeCounting == TCodeCounting::Each;
    constexpr std::uint32_t kLineCodes = 1U << '\n' | 1U << '\r' | 1U << '\t';
    if (codes && (counted | kLineCodes) == ~std::uint32_t{0}) {
        // Every other code is only counted, in a loop that does nothing else.
        const std::uint64_t others =
            masks.Control & ~(masks.Lf | masks.Cr | masks.Tab | masks.Marker);
        for (std::uint64_t bits = countEach ? others : 0; bits != 0; bits &= bits - 1) {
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
                figures_.Codes[value].Count += countEach ? 1 : 0;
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
        if (options_.CodeCounting != TCodeCounting::Caller && value != '\n' &&
            (value != '\r' || (loneCr >> bit & 1) != 0)) {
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

void TInputSummary::Finish(const TMarkedCodes& marked) {
    Finish();
    TSummaryFigures& figures = state_->figures_;
    figures.Codes = marked.Codes;
    figures.CrLf = marked.CrLf;
    figures.Lf = marked.Lf;
    figures.Cr = marked.Codes['\r'].Count;
    figures.MarkedCodes = 0;
    for (const TTally& code : marked.Codes) {
        figures.MarkedCodes += code.Count;
    }
}

const TSummaryFigures& TInputSummary::Figures() const {
    return state_->figures_;
}

} // namespace kestrand
