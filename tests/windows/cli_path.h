#pragma once

#include "transcription/utf16.h"

#include <filesystem>
#include <string>
#include <windows.h>

namespace kestrand::testing {

// kestrand-cli.exe, found from the test program, which knows its own full path on any drive:
// the build's path is a Linux one, which Wine's drives spell otherwise.
inline std::string CliPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return ToUtf8(
        (std::filesystem::path(std::wstring(self, length)).parent_path() / KESTRAND_CLI).wstring());
}

} // namespace kestrand::testing
