#pragma once

#include <cstddef>
#include <string_view>

namespace kestrand {

// The length of the well-formed UTF-8 character that `text` starts with; 0 when it starts with
// a byte that begins none (a stray byte, an overlong form, a surrogate, a code point above
// U+10FFFF, or a character cut short). File names are bytes; this tells which of them read
// as text.
std::size_t Utf8CharacterLength(std::string_view text);

// The code point of `character`, one well-formed UTF-8 character whole.
char32_t Utf8CodePoint(std::string_view character);

} // namespace kestrand
