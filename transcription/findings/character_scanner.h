#pragma once

#include "transcription/block_masks.h"
#include "transcription/findings/finding_stream.h"
#include "transcription/input_summary.h"
#include "transcription/utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrand::findings {

// The characters that pass the conversion unmarked but may hide or reorder text: DEL and the
// watched characters of UTF-8, with the bytes that begin no UTF-8 character, across reads (a
// character cut short by the end of a chunk waits for the next). Once the first byte that is not
// UTF-8 has its place and nobody listens, a block's bytes from 128 up are sorted from the
// block's UTF-8 masks, and only what may be watched is looked at one by one.
class TCharacterScanner {
public:
    TCharacterScanner(TSummaryFigures& figures, TFindingStream& findings)
        : figures_(figures), findings_(findings) {}

    // What sorting a block's bytes from 127 up left: the bytes still to take one by one, the
    // bytes counted already, and where the last character begun in the block ends.
    struct TSorted {
        std::uint64_t Look;
        std::uint64_t Counted;
        std::uint64_t DecodedUntil;
    };
    // The block at `block` (which starts at `start` in the input, and has the three bytes after
    // it readable), whose bytes from 127 up are `high`.
    template <class TBlocks>
    TSorted Sort(const char* block, std::uint64_t start, std::uint64_t high);
    // Bytes before this belong to a character already taken.
    std::uint64_t DecodedUntil() const { return decodedUntil_; }
    void DecodedTo(std::uint64_t until) { decodedUntil_ = std::max(decodedUntil_, until); }

    // Counts the byte at `at` of `chunk` (at `offset` in the input) and says so where it only
    // needs counting as one that begins no character and tells so by itself.
    bool CountedAsInvalid(std::string_view chunk, std::size_t at, std::uint64_t offset);
    // Takes the byte from 127 up at `at` of `chunk`: DEL, a character of UTF-8, a byte that
    // begins none, or the start of a character that the next chunk may complete.
    template <class TPlaceOf>
    void Take(std::string_view chunk, std::size_t at, std::uint64_t offset, const TPlaceOf& place);
    // The bytes after a character cut short, at `offset` (a chunk, before it is scanned), or
    // the end (`last`).
    void Settle(std::string_view next, std::uint64_t offset, bool last);

private:
    static constexpr std::size_t kLongestCharacter = 4;

    // How many bytes a lead byte promises; 0 for a byte that begins no character.
    static std::size_t PromisedLength(char lead);
    // Whether bytes cut short by the end of a chunk may still become a character.
    static bool MayComplete(std::string_view bytes);

    template <class TPlaceOf>
    void TakeCharacter(std::string_view bytes, std::uint64_t at, const TPlaceOf& place);
    template <class TPlaceOf> void TakeInvalid(char byte, const TPlaceOf& place);

    TSummaryFigures& figures_;
    TFindingStream& findings_;
    std::uint64_t decodedUntil_ = 0;
    // A character cut short by the end of a chunk, with its place.
    std::string openCharacter_;
    std::uint64_t openCharacterStart_ = 0;
    TPlace openCharacterPlace_;
};

template <class TBlocks>
TCharacterScanner::TSorted TCharacterScanner::Sort(const char* block, std::uint64_t start,
                                                   std::uint64_t high) {
    using blocks::kBlock;
    const blocks::TUtf8Masks utf8 = TBlocks::Utf8Masks(block);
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

template <class TPlaceOf>
void TCharacterScanner::Take(std::string_view chunk, std::size_t at, std::uint64_t offset,
                             const TPlaceOf& place) {
    if (offset + at < decodedUntil_) {
        return;
    }
    const char byte = chunk[at];
    // Most bytes that are not UTF-8 tell so by themselves: a continuation byte with no lead
    // before it, or a byte that leads nothing.
    if (PromisedLength(byte) == 0 && byte != '\x7F') {
        decodedUntil_ = offset + at + 1;
        TakeInvalid(byte, place);
        return;
    }
    const std::string_view rest = chunk.substr(at, kLongestCharacter);
    if (byte != '\x7F' && Utf8CharacterLength(rest) == 0 && rest.size() < kLongestCharacter &&
        MayComplete(rest)) {
        openCharacter_ = rest;
        openCharacterStart_ = offset + at;
        openCharacterPlace_ = place();
        decodedUntil_ = offset + chunk.size();
        return;
    }
    TakeCharacter(rest, offset + at, place);
}

// Takes the character that `bytes` begins with (DEL, or one of UTF-8), or its first byte as
// one that is not UTF-8.
template <class TPlaceOf>
void TCharacterScanner::TakeCharacter(std::string_view bytes, std::uint64_t at,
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

template <class TPlaceOf> void TCharacterScanner::TakeInvalid(char byte, const TPlaceOf& place) {
    ++figures_.InvalidUtf8.Count;
    findings_.Found(figures_.InvalidUtf8, TFinding::TKind::InvalidUtf8,
                    static_cast<unsigned char>(byte), place, true);
}

} // namespace kestrand::findings
