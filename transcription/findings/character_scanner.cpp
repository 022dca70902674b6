#include "transcription/findings/character_scanner.h"

#include <algorithm>

namespace kestrand::findings {

std::size_t TCharacterScanner::PromisedLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    return byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
}

// Some way of going on completes them: every lead accepts one of these as its second byte.
bool TCharacterScanner::MayComplete(std::string_view bytes) {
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

bool TCharacterScanner::CountedAsInvalid(std::string_view chunk, std::size_t at,
                                         std::uint64_t offset) {
    if (static_cast<unsigned char>(chunk[at]) < 0x80 || !findings_.InvalidOnlyCounted() ||
        offset + at < decodedUntil_) {
        return false;
    }
    // Whether the bytes may begin a character as far as the first two tell; false tells at
    // once that the first begins none, as most bytes from 128 up in bytes that are not text.
    const std::string_view bytes = chunk.substr(at, 2);
    const bool continued =
        bytes.size() < 2 || (static_cast<unsigned char>(bytes[1]) & 0xC0) == 0x80;
    if (PromisedLength(bytes.front()) != 0 && continued) {
        return false;
    }
    ++figures_.InvalidUtf8.Count;
    decodedUntil_ = offset + at + 1;
    return true;
}

void TCharacterScanner::Settle(std::string_view next, std::uint64_t offset, bool last) {
    if (openCharacter_.empty()) {
        return;
    }
    const std::string bytes =
        openCharacter_ + std::string(next.substr(0, kLongestCharacter - openCharacter_.size()));
    if (!last && bytes.size() < kLongestCharacter && MayComplete(bytes)) {
        openCharacter_ = bytes;
        decodedUntil_ = offset + next.size();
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

} // namespace kestrand::findings
