/*
 * Turns Windows error codes into text for users: fixed wordings for common input failures, or the
 * system's own message for a code.
 */
#include "transcription/file_error.h"
#include "transcription/utf16.h"

#include <memory>
#include <windows.h>

namespace kestrand {

std::string InputErrorText(int reason) {
    switch (reason) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "File not found";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "Too many open files";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "File access denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(reason);
    }
}

std::string ReasonText(int reason) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(reason), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW allocates this buffer itself, and LocalFree is what releases it. On failure
    // the pointer stays null and nothing is freed.
    const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owned(text, &::LocalFree);
    if (length == 0) {
        return "Error " + std::to_string(reason);
    }
    // The system's texts end with a line end (npos + 1 is 0: nothing but blanks).
    const std::wstring_view shown(text, length);
    // For "Denied.\r\n", 9 characters long, the last one kept is at index 6, so 7 remain.
    return ToUtf8(shown.substr(0, shown.find_last_not_of(L" \r\n") + 1));
}

} // namespace kestrand
