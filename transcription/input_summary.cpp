#include "transcription/input_summary.h"

#include "transcription/block_instructions.h"
#include "transcription/findings/finding_stream.h"
#include "transcription/findings/hint_scanner.h"
#include "transcription/findings/marker_scanner.h"
#include "transcription/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>

namespace kestrand {

namespace {

using blocks::kBlock;
using blocks::TSummaryMasks;

constexpr std::size_t kLongestCharacter = 4;

// How many bytes a lead byte promises; 0 for a byte that begins no character.
std::size_t PromisedLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    return byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
}

// Whether the bytes may begin a character as far as the first two tell; false tells at once
// that the first begins none, as most bytes from 128 up in bytes that are not text.
bool BeginsCharacter(std::string_view bytes) {
    const bool continued =
        bytes.size() < 2 || (static_cast<unsigned char>(bytes[1]) & 0xC0) == 0x80;
    return PromisedLength(bytes.front()) != 0 && continued;
}

// Whether bytes cut short by the end of a chunk may still become a character: some way of
// going on completes them. Every lead accepts one of these as its second byte.
bool MayComplete(std::string_view bytes) {
    const std::size_t length = PromisedLength(bytes.front());
    if (length <= bytes.size()) {
        return false;
    }
    return std::ranges::any_of(std::string_view("\x80\x90\xA0"), [&](char filler) {
        std::string completed(bytes);
        completed.resize(length, filler);
        return Utf8CharacterLength(completed) == length;
    });
}

} // namespace

int WatchedIndex(char32_t codePoint) {
    const auto found = std::ranges::lower_bound(kWatchedCharacters, codePoint);
    return found != kWatchedCharacters.end() && *found == codePoint
               ? static_cast<int>(found - kWatchedCharacters.begin())
               : -1;
}

struct TInputSummary::TState {
    explicit TState(TSummaryOptions options);

    // How far the lines of the chunk being scanned have been counted, for the places of what
    // it holds, which are asked for in their order.
    struct TLineCursor {
        std::size_t At = 0;
        std::uint64_t LineFeeds = 0;
        std::uint64_t LineStart = 0;
    };

    template <class TBlocks> void ScanChunk(std::string_view chunk);
    template <class TBlocks, bool kMarkers, bool kCharacters>
    void ScanChunkFor(std::string_view chunk);
    // Out of the hot loop, which keeps its registers for the lanes.
    template <class TBlocks, bool kMarkers, bool kCharacters>
    [[gnu::noinline, gnu::flatten]] void LookCloser(std::size_t at, std::size_t valid);
    // What counting a block's bytes from 127 up left: the bytes still to look at, the bytes
    // already counted, and where the last character begun in the block ends.
    struct TCountedCharacters {
        std::uint64_t Look;
        std::uint64_t Counted;
        std::uint64_t DecodedUntil;
    };
    template <class TBlocks> TCountedCharacters CountCharacters(std::size_t at, std::uint64_t high);
    void ScanBaseline(std::string_view chunk);
    void ScanWidest(std::string_view chunk);
    void TakeByte(std::size_t at, int bit, std::uint64_t loneCr, std::uint64_t countedHigh);
    TPlace PlaceAt(std::size_t at);
    // These take the place of what they take as a function, called only when it is wanted.
    template <class TPlaceOf> void TakeCode(unsigned code, const TPlaceOf& place);
    template <class TPlaceOf>
    void TakeCharacter(std::string_view bytes, std::uint64_t at, const TPlaceOf& place);
    template <class TPlaceOf> void TakeInvalid(char byte, const TPlaceOf& place);
    void SettleOpenCharacter(std::string_view next, bool last);

    TSummaryOptions options_;
    TSummaryFigures figures_;
    void (TState::*scan_)(std::string_view);
    findings::TFindingStream findings_;
    findings::TMarkerScanner markers_;

    std::uint64_t offset_ = 0; // of the chunk being scanned
    std::string_view chunk_;
    TLineCursor cursor_;
    std::uint64_t lineFeeds_ = 0;
    std::uint64_t lineStart_ = 0;
    std::uint64_t carriageReturns_ = 0;
    bool previousWasCr_ = false;
    char lastByte_ = 0;
    // The chunk's last byte, a CR whose place is wanted, until the next byte tells whether it
    // is followed by LF.
    std::optional<TPlace> openCr_;
    // Bytes before this belong to a character already taken.
    std::uint64_t decodedUntil_ = 0;
    // A character cut short by the end of a chunk, with its place.
    std::string openCharacter_;
    std::uint64_t openCharacterStart_ = 0;
    TPlace openCharacterPlace_;
    findings::THintScanner hints_;
};

TInputSummary::TState::TState(TSummaryOptions options)
    : options_(std::move(options)),
      scan_(options_.WidestVectors && vectors::WideAvailable() ? &TState::ScanWidest
                                                               : &TState::ScanBaseline),
      findings_(figures_, options_.Listener, options_.ListenedCodes),
      markers_(options_.Before, options_.After) {}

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
    cursor_ = {0, lineFeeds_, lineStart_};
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
            around[0] = at > 0 ? chunk[at - 1] : previousWasCr_ ? '\r' : ' ';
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
    if (chunk.back() == '\r' && findings_.WantsPlace('\r')) {
        openCr_ = PlaceAt(chunk.size() - 1);
    }
    figures_.CrLf += totals.CrLf;
    carriageReturns_ += totals.Cr;
    figures_.Codes['\t'].Count += totals.Tab;
    lineFeeds_ += totals.Lf;
    if (totals.Lf > 0) {
        lineStart_ = offset_ + chunk.rfind('\n') + 1;
    }
    previousWasCr_ = chunk.back() == '\r';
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
    TCountedCharacters characters{masks.High, 0, decodedUntil_};
    if constexpr (kCharacters) {
        if (findings_.InvalidOnlyCounted() &&
            at + kBlock + kLongestCharacter - 1 <= chunk_.size()) {
            characters = CountCharacters<TBlocks>(at, masks.High);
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
            if (value >= 0x80 && findings_.InvalidOnlyCounted() &&
                offset_ + byteAt >= decodedUntil_ && !BeginsCharacter(chunk_.substr(byteAt, 2))) {
                ++figures_.InvalidUtf8.Count;
                decodedUntil_ = offset_ + byteAt + 1;
                continue;
            }
        }
        TakeByte(byteAt, bit, loneCr, characters.Counted);
    }
    decodedUntil_ = std::max(decodedUntil_, characters.DecodedUntil);
}

// Counts the block's bytes that are not UTF-8, and DEL once its place is known, from where
// the block's characters begin, so that only what may be a watched character, and DEL while
// its place is wanted, are left for a closer look.
template <class TBlocks>
TInputSummary::TState::TCountedCharacters
TInputSummary::TState::CountCharacters(std::size_t at, std::uint64_t high) {
    const blocks::TUtf8Masks utf8 = TBlocks::Utf8Masks(chunk_.data() + at);
    const std::uint64_t start = offset_ + at;
    // The bytes that end a character begun before the block.
    const std::uint64_t ending = decodedUntil_ <= start ? 0
                                 : decodedUntil_ - start >= kBlock
                                     ? ~std::uint64_t{0}
                                     : (std::uint64_t{1} << (decodedUntil_ - start)) - 1;
    const std::uint64_t inCharacters =
        ending | utf8.Starts | utf8.Starts << 1 | utf8.Longer << 2 | utf8.Longest << 3;
    figures_.InvalidUtf8.Count += TBlocks::Count(utf8.High & ~inCharacters);
    const std::uint64_t beyond = utf8.Starts >> 63 | utf8.Longer >> 62 | utf8.Longest >> 61;
    const std::uint64_t decodedUntil =
        beyond != 0 ? start + kBlock + static_cast<unsigned>(std::bit_width(beyond))
                    : decodedUntil_;
    const std::uint64_t counted = utf8.High & ~utf8.Watched;
    const std::uint64_t dels = high & ~utf8.High;
    TTally& del = figures_.Characters[0];
    if (del.First.Line == 0) {
        return {utf8.Watched | dels, counted, decodedUntil};
    }
    del.Count += TBlocks::Count(dels);
    return {utf8.Watched, counted | dels, decodedUntil};
}

TPlace TInputSummary::TState::PlaceAt(std::size_t at) {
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

void TInputSummary::TState::TakeByte(std::size_t at, int bit, std::uint64_t loneCr,
                                     std::uint64_t countedHigh) {
    const auto place = [this, at] { return PlaceAt(at); };
    const char byte = chunk_[at];
    if (!markers_.Empty() && (byte == markers_.FirstByte() || byte == markers_.SecondByte())) {
        markers_.Candidate(chunk_, at, offset_, place);
    }
    const auto value = static_cast<unsigned char>(byte);
    if (value < 32) {
        if (value != '\n' && (value != '\r' || (loneCr >> bit & 1) != 0)) {
            TakeCode(value, place);
        }
        return;
    }
    if (value < 127 || !options_.Characters || offset_ + at < decodedUntil_ ||
        (countedHigh >> bit & 1) != 0) {
        return;
    }
    // Most bytes that are not UTF-8 tell so by themselves: a continuation byte with no lead
    // before it, or a byte that leads nothing.
    if (PromisedLength(byte) == 0 && value != 127) {
        decodedUntil_ = offset_ + at + 1;
        TakeInvalid(byte, place);
        return;
    }
    const std::string_view rest = chunk_.substr(at, kLongestCharacter);
    if (value != 127 && Utf8CharacterLength(rest) == 0 && rest.size() < kLongestCharacter &&
        MayComplete(rest)) {
        openCharacter_ = rest;
        openCharacterStart_ = offset_ + at;
        openCharacterPlace_ = place();
        decodedUntil_ = offset_ + chunk_.size();
        return;
    }
    TakeCharacter(rest, offset_ + at, place);
}

template <class TPlaceOf>
void TInputSummary::TState::TakeCode(unsigned code, const TPlaceOf& place) {
    TTally& tally = figures_.Codes[code];
    if (code != '\t' && code != '\r') { // counted with the block
        ++tally.Count;
    }
    findings_.Found(tally, TFinding::TKind::Code, code, place, findings_.Listens(code));
}

// Takes the character that `bytes` begins with (DEL, or one of UTF-8), or its first byte as
// one that is not UTF-8.
template <class TPlaceOf>
void TInputSummary::TState::TakeCharacter(std::string_view bytes, std::uint64_t at,
                                          const TPlaceOf& place) {
    if (bytes.front() == '\x7F') {
        decodedUntil_ = at + 1;
        ++figures_.Characters[0].Count;
        findings_.Found(figures_.Characters[0], TFinding::TKind::Character, 0x7F, place, true);
        return;
    }
    const std::size_t length = Utf8CharacterLength(bytes);
    if (length == 0) {
        decodedUntil_ = at + 1;
        TakeInvalid(bytes.front(), place);
        return;
    }
    decodedUntil_ = at + length;
    const char32_t point = Utf8CodePoint(bytes.substr(0, length));
    const int index = WatchedIndex(point);
    if (index < 0 || (point == 0xFEFF && at == 0)) { // a byte-order mark is a hint
        return;
    }
    TTally& tally = figures_.Characters[static_cast<std::size_t>(index)];
    ++tally.Count;
    findings_.Found(tally, TFinding::TKind::Character, point, place, true);
}

template <class TPlaceOf>
void TInputSummary::TState::TakeInvalid(char byte, const TPlaceOf& place) {
    ++figures_.InvalidUtf8.Count;
    findings_.Found(figures_.InvalidUtf8, TFinding::TKind::InvalidUtf8,
                    static_cast<unsigned char>(byte), place, true);
}

// The character cut short at the end of the last chunk, with the bytes that came after it.
void TInputSummary::TState::SettleOpenCharacter(std::string_view next, bool last) {
    if (openCharacter_.empty()) {
        return;
    }
    const std::string bytes =
        openCharacter_ + std::string(next.substr(0, kLongestCharacter - openCharacter_.size()));
    if (!last && bytes.size() < kLongestCharacter && MayComplete(bytes)) {
        openCharacter_ = bytes;
        decodedUntil_ = offset_ + next.size();
        return;
    }
    const TPlace start = openCharacterPlace_;
    TakeCharacter(bytes, openCharacterStart_, [start] { return start; });
    if (decodedUntil_ == openCharacterStart_ + 1) {
        // The lead began nothing, and the bytes after it, which continue a character, begin
        // none either.
        for (std::size_t i = 1; i < openCharacter_.size(); ++i) {
            TakeInvalid(openCharacter_[i], [&] { return TPlace{start.Line, start.Column + i}; });
        }
        decodedUntil_ = openCharacterStart_ + openCharacter_.size();
    }
    openCharacter_.clear();
}

TInputSummary::TInputSummary(TSummaryOptions options)
    : state_(std::make_unique<TState>(std::move(options))) {}

TInputSummary::~TInputSummary() = default;

void TInputSummary::Feed(std::string_view chunk) {
    if (chunk.empty()) {
        return;
    }
    TState& s = *state_;
    if (s.openCr_ && chunk.front() != '\n') {
        s.TakeCode('\r', [&s] { return *s.openCr_; });
    }
    s.openCr_.reset();
    s.SettleOpenCharacter(chunk, false);
    s.markers_.Settle(chunk, false);
    s.hints_.Feed(chunk);
    (s.*s.scan_)(chunk);
    s.offset_ += chunk.size();
    s.lastByte_ = chunk.back();
}

void TInputSummary::Finish() {
    TState& s = *state_;
    if (s.openCr_) {
        s.TakeCode('\r', [&s] { return *s.openCr_; });
        s.openCr_.reset();
    }
    s.SettleOpenCharacter({}, true);
    s.markers_.Settle({}, true);
    s.figures_.Before = s.markers_.Before();
    s.figures_.After = s.markers_.After();
    TSummaryFigures& figures = s.figures_;
    figures.Lf = s.lineFeeds_ - figures.CrLf;
    figures.Cr = s.carriageReturns_ - figures.CrLf;
    figures.Codes['\r'].Count = figures.Cr;
    figures.LastLineUnterminated = s.offset_ > 0 && s.lastByte_ != '\n';
    figures.Lines = s.lineFeeds_ + (figures.LastLineUnterminated ? 1 : 0);
    figures.Hints = s.hints_.Hints();
}

const TSummaryFigures& TInputSummary::Figures() const {
    return state_->figures_;
}

} // namespace kestrand
