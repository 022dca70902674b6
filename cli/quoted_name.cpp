#include "cli/quoted_name.h"

#include <algorithm>
#include <cstddef>

namespace kestrand {

namespace {

// The lead bytes of well-formed UTF-8 sequences longer than one byte, with the range their
// second byte must fall in; that range is what rules out overlong forms, surrogates and code
// points above U+10FFFF. Later bytes are always 0x80 to 0xBF.
struct TLeadBytes {
    unsigned char First;
    unsigned char Last;
    std::size_t Length;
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

// The length of the well-formed UTF-8 character that `text` starts with; 0 when it starts with
// a byte that begins none.
std::size_t CharacterLength(std::string_view text) {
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

// One piece of a name: a printable character, or bytes the shell must be given as escapes.
struct TPiece {
    std::size_t Length;
    bool Printable;
};

TPiece PieceAt(std::string_view name) {
    const std::size_t length = CharacterLength(name);
    if (length == 0) {
        return {1, false}; // a stray byte; the next one may well begin a character
    }
    const unsigned char lead = ByteAt(name, 0);
    const bool control = length == 1 ? lead < 0x20 || lead == 0x7F
                                     : length == 2 && lead == 0xC2 && ByteAt(name, 1) <= 0x9F;
    return {length, !control};
}

bool NeedsQuoting(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const TPiece piece = PieceAt(name.substr(at));
        if (!piece.Printable) {
            return true;
        }
        at += piece.Length;
    }
    return false;
}

// How $'...' spells a byte: the shell's letter where there is one, else three octal digits.
void AppendEscape(std::string& out, unsigned char byte) {
    constexpr std::string_view kLetters = "abtnvfr"; // for \a (7) to \r (13)
    out += '\\';
    if (byte >= '\a' && byte <= '\r') {
        out += kLetters[byte - '\a'];
        return;
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

} // namespace

std::string QuotedName(std::string_view name) {
    if (!NeedsQuoting(name)) {
        return std::string(name);
    }
    std::string quoted = "'";
    bool inEscapes = false; // inside a $'...' part rather than a '...' one
    for (std::size_t at = 0; at < name.size();) {
        const TPiece piece = PieceAt(name.substr(at));
        if (!piece.Printable) {
            if (!inEscapes) {
                quoted += "'$'";
                inEscapes = true;
            }
            for (std::size_t i = at; i < at + piece.Length; ++i) {
                AppendEscape(quoted, ByteAt(name, i));
            }
        } else if (name[at] == '\'') {
            // Closes either kind of part, adds the quote, opens a plain part.
            quoted += "'\\''";
            inEscapes = false;
        } else {
            if (inEscapes) {
                quoted += "''";
                inEscapes = false;
            }
            quoted.append(name.substr(at, piece.Length));
        }
        at += piece.Length;
    }
    quoted += '\'';
    return quoted;
}

std::string WithTrailingNameQuoted(std::string_view text,
                                   std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (text.ends_with(name) && NeedsQuoting(name)) {
            std::string shown(text.substr(0, text.size() - name.size()));
            return shown + QuotedName(name);
        }
    }
    return std::string(text);
}

} // namespace kestrand
