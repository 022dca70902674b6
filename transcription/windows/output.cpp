#include "transcription/output.h"

#include "transcription/file_error.h"
#include "transcription/windows/direct_output.h"
#include "transcription/windows/file_information.h"
#include "transcription/windows/full_path.h"
#include "transcription/windows/replaced_output.h"
#include "transcription/windows/standard_handles.h"

namespace kestrand {

namespace {

[[noreturn]] void RaiseCannotCreateForLastError(const std::string& name) {
    RaiseCannotCreate(name, static_cast<int>(::GetLastError()));
}

} // namespace

// The temporaries here are deleted by the system whatever ends the process, as Linux's
// nameless ones are, so there is one kind. No cancel is needed: no open or write here waits
// for another process.
std::unique_ptr<TOutput> OpenOutput(const std::string& name, TTemporaryKind, TConversionMonitor*) {
    const auto path = FullPath(name);
    if (!path) {
        RaiseCannotCreateForLastError(name);
    }
    // Opening for writing asks the permission replacing needs: a read-only file is refused
    // and left alone. Where the system would let it be opened all the same (Wine run by
    // root), its attribute refuses it, as Windows refuses to rename over it.
    THandle existing(::CreateFileW(path->c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::optional<TFileIdentity> identity;
    if (existing) {
        const auto disk = DiskFileOf(existing.Get());
        if (!disk) {
            return std::make_unique<TDirectOutput>(std::move(existing)); // NUL, CON, a pipe
        }
        if (disk->ReadOnly) {
            RaiseCannotCreate(name, ERROR_ACCESS_DENIED);
        }
        identity = disk->Identity;
        existing.Close(); // a file open here could not be renamed over
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        RaiseCannotCreateForLastError(name);
    }
    auto temporary = TTemporaryFile::Create(FolderOf(*path));
    if (!temporary) {
        RaiseCannotCreateForLastError(name);
    }
    return std::make_unique<TReplacedOutput>(name, *path, std::move(temporary), identity);
}

std::unique_ptr<TOutput> OpenStandardOutput(TConversionMonitor*) {
    THandle output = DuplicateStandardHandle(STD_OUTPUT_HANDLE);
    if (!output) {
        RaiseStreamWriteError(static_cast<int>(::GetLastError()));
    }
    return std::make_unique<TDirectOutput>(std::move(output));
}

} // namespace kestrand
