/*
 * Converts text between UTF-8 and UTF-16 in two calls each way: the first, given no buffer,
 * returns the length, and the second fills a string of that size.
 */
#include "transcription/utf16.h"

#include <windows.h>

namespace kestrand {

std::wstring ToUtf16(std::string_view utf8) {
    const auto length = static_cast<int>(utf8.size());
    // Empty input gives 0 here, and so an empty string.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring utf16(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, utf16.data(), size);
    return utf16;
}

std::string ToUtf8(std::wstring_view utf16) {
    const auto length = static_cast<int>(utf16.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

} // namespace kestrand
