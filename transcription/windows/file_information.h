#pragma once

#include "transcription/file_identity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <windows.h>

namespace kestrand {

// What an open handle leads to, when it is a file on a disk (not a console, pipe or device).
struct TDiskFile {
    TFileIdentity Identity;
    std::uint64_t Size;
    bool Folder;
    bool ReadOnly;
};

std::optional<TDiskFile> DiskFileOf(HANDLE handle);

// The disk file `path` (a full path) leads to, through links; nothing when it cannot be opened.
std::optional<TDiskFile> DiskFileNamed(const std::wstring& path);

} // namespace kestrand
