#include "transcription/path_names.h"

#include "transcription/conversion_request.h"
#include "transcription/windows/file_information.h"
#include "transcription/windows/full_path.h"
#include "transcription/windows/handle.h"
#include "transcription/windows/name_patterns.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

namespace kestrand {

namespace {

// Opening a named pipe, even to read its attributes, connects to one of its instances and
// takes it from the conversion, so a pipe is looked at by name only.
bool IsPipeName(std::wstring_view path) {
    if (path.size() < 9 || !(path.starts_with(L"\\\\.\\") || path.starts_with(L"\\\\?\\"))) {
        return false;
    }
    constexpr std::wstring_view kPipe = L"pipe\\";
    return std::equal(kPipe.begin(), kPipe.end(), path.begin() + 4,
                      [](wchar_t a, wchar_t b) { return a == std::towlower(b); });
}

// A pipe exists when an instance of it is free or busy.
bool PipeExists(const std::wstring& path) {
    return ::WaitNamedPipeW(path.c_str(), 1) || ::GetLastError() == ERROR_SEM_TIMEOUT;
}

// A device (`NUL`, `CON`, which the full path spells `\\.\NUL`) has no attributes to read;
// it exists when it opens, as it will for the conversion, asking for no access at all.
bool IsDeviceName(std::wstring_view path) {
    return path.starts_with(L"\\\\.\\");
}

bool DeviceExists(const std::wstring& path) {
    return static_cast<bool>(THandle(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr)));
}

} // namespace

bool FileExists(const std::string& name) {
    const auto path = FullPath(name);
    if (!path) {
        return false;
    }
    if (IsPipeName(*path)) {
        return PipeExists(*path);
    }
    if (IsDeviceName(*path)) {
        return DeviceExists(*path);
    }
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int MissingInputReason(const std::string& name) {
    const auto path = FullPath(name);
    if (!path) {
        return ERROR_INVALID_NAME;
    }
    if (IsPipeName(*path)) {
        return PipeExists(*path) ? 0 : static_cast<int>(::GetLastError());
    }
    if (IsDeviceName(*path)) {
        return DeviceExists(*path) ? 0 : static_cast<int>(::GetLastError());
    }
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return static_cast<int>(ErrorForName(name, ::GetLastError()));
    }
    // What opening a folder as a file answers, as `type` tells it.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_ACCESS_DENIED : 0;
}

bool SameExistingFile(const std::string& first, const std::string& second) {
    const auto firstPath = FullPath(first);
    const auto secondPath = FullPath(second);
    if (!firstPath || !secondPath || IsPipeName(*firstPath) || IsPipeName(*secondPath)) {
        return false;
    }
    const auto a = DiskFileNamed(*firstPath);
    const auto b = DiskFileNamed(*secondPath);
    return a && b && a->Identity == b->Identity;
}

} // namespace kestrand
