#pragma once

#include <string>
#include <string_view>

namespace kestrand {

// Windows builds only. Names travel through the core as UTF-8 and meet Windows as UTF-16. Bytes
// that are not UTF-8, and lone surrogates, become U+FFFD.
std::wstring ToUtf16(std::string_view utf8);
std::string ToUtf8(std::wstring_view utf16);

} // namespace kestrand
