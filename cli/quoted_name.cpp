#include "cli/quoted_name.h"

#include "transcription/input_summary.h"
#include "transcription/utf8.h"

#include <cstddef>

namespace kestrand {

namespace {

unsigned char ByteAt(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

// One piece of a name: a printable character, or bytes the shell must be given as escapes.
struct TPiece {
    std::size_t Length;
    bool Printable;
};

TPiece PieceAt(std::string_view name) {
    const std::size_t length = Utf8CharacterLength(name);
    if (length == 0) {
        return {1, false}; // a stray byte; the next one may well begin a character
    }
    const unsigned char lead = ByteAt(name, 0);
    // The hidden and reordering characters that --unicode reports (the C1 controls among
    // them) would make the name look like another.
    const bool hidden = length == 1 ? lead < 0x20 || lead == 0x7F
                                    : WatchedIndex(Utf8CodePoint(name.substr(0, length))) >= 0;
    return {length, !hidden};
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

std::string QuotedArgument(std::string_view argument) {
    if (NeedsQuoting(argument)) {
        return QuotedName(argument);
    }
    std::string quoted(1, '\'');
    quoted.append(argument);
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
