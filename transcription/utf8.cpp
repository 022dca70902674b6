#include "transcription/utf8.h"

#include <algorithm>
#include <iterator>

namespace kestrand {

namespace {

// The lead bytes of well-formed UTF-8 sequences longer than one byte, with the range their
// second byte must fall in; that range is what rules out overlong forms, surrogates and code
// points above U+10FFFF. Later bytes are always 0x80 to 0xBF.
struct TLeadBytes {
    unsigned char First;
    unsigned char Last;
    unsigned char Length;
    unsigned char SecondLow;
    unsigned char SecondHigh;
};

constexpr TLeadBytes kLeadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

unsigned char ByteAt(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

} // namespace

std::size_t Utf8CharacterLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const unsigned char lead = ByteAt(text, 0);
    if (lead < 0x80) {
        return 1;
    }
    const auto* const leads =
        std::find_if(std::begin(kLeadBytes), std::end(kLeadBytes),
                     [lead](const TLeadBytes& l) { return l.First <= lead && lead <= l.Last; });
    if (leads == std::end(kLeadBytes) || text.size() < leads->Length ||
        ByteAt(text, 1) < leads->SecondLow || ByteAt(text, 1) > leads->SecondHigh) {
        return 0;
    }
    for (std::size_t at = 2; at < leads->Length; ++at) {
        if (ByteAt(text, at) < 0x80 || ByteAt(text, at) > 0xBF) {
            return 0;
        }
    }
    return leads->Length;
}

char32_t Utf8CodePoint(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(character[i]) & 0xFF; };
    if (character.size() == 1) {
        return byte(0);
    }
    char32_t point = byte(0) & (0x7F >> character.size());
    for (std::size_t i = 1; i < character.size(); ++i) {
        point = point << 6 | (byte(i) & 0x3F);
    }
    return point;
}

} // namespace kestrand
