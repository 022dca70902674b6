/*
 * Describes the disk file behind a handle or a path. The path version opens the file just long
 * enough to ask the handle version, so both answer alike.
 */
#include "transcription/windows/file_information.h"

#include "transcription/windows/handle.h"

namespace kestrand {

std::optional<TDiskFile> DiskFileOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    // A failed query gives the same empty answer as a console or pipe, so callers cannot tell them
    // apart.
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &information)) {
        return std::nullopt;
    }
    // The high half is widened first, as a 32-bit value cannot be shifted by 32. High 1 and low 5
    // give 4294967301.
    const auto joined = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    return TDiskFile{{information.dwVolumeSerialNumber,
                      joined(information.nFileIndexHigh, information.nFileIndexLow)},
                     joined(information.nFileSizeHigh, information.nFileSizeLow),
                     (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                     (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0};
}

std::optional<TDiskFile> DiskFileNamed(const std::wstring& path) {
    // Asking for the attributes alone is refused by no sharing mode; folders need the
    // backup-semantics flag to be opened at all.
    const THandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file ? DiskFileOf(file.Get()) : std::nullopt;
}

} // namespace kestrand
