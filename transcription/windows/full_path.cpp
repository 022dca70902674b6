/*
 * Makes a UTF-8 name absolute through the system, then adds the long-path prefix where the result
 * lacks one and is no device.
 */
#include "transcription/windows/full_path.h"

#include "transcription/path_names.h"
#include "transcription/utf16.h"

#include <windows.h>

namespace kestrand {

std::optional<std::wstring> FullPath(const std::string& name) {
    if (name.empty() || !IsPathName(name)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    const std::wstring wide = ToUtf16(name);
    // The size asked for counts the terminating NUL, the size written does not; the folder
    // may change in between, hence the loop.
    std::wstring full;
    for (DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr); size != 0;) {
        full.resize(size);
        const DWORD written = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
        // For `C:\a.txt` the size asked for is 9 and 8 are written, so it fits. A failed call
        // writes 0, which also ends the loop and leaves `full` empty.
        if (written < size) {
            full.resize(written);
            break;
        }
        size = written;
    }
    if (full.empty()) {
        return std::nullopt;
    }
    constexpr std::wstring_view kLocal = L"\\\\?\\";
    // Tested before shares, because these spellings begin with two backslashes too.
    if (full.starts_with(kLocal) || full.starts_with(L"\\\\.\\")) {
        return full;
    }
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return std::wstring(kLocal) + full;
}

std::wstring FolderOf(std::wstring_view path) {
    return std::wstring(path.substr(0, path.find_last_of(L'\\')));
}

} // namespace kestrand
