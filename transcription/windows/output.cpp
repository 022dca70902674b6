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
// nameless ones are, so there is one kind. No open waits for another process here: a pipe
// without a free instance is refused at once.
std::unique_ptr<TOutput> OpenOutput(const std::string& name, TTemporaryKind,
                                    TConversionMonitor* monitor) {
    const auto path = FullPath(name);
    if (!path) {
        RaiseCannotCreateForLastError(name);
    }
    // Opening for writing asks the permission replacing needs (and lets the file's look be
    // read for its replacement): a read-only file is refused and left alone. Where the
    // system would let it be opened all the same (Wine run by root), its attribute refuses
    // it, as Windows refuses to rename over it.
    THandle existing(::CreateFileW(path->c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::optional<TReplacedOutput::TExisting> found;
    if (existing) {
        const auto disk = DiskFileOf(existing.Get());
        if (!disk) {
            // NUL, CON, a pipe
            return std::make_unique<TDirectOutput>(std::move(existing), monitor);
        }
        if (disk->ReadOnly) {
            RaiseCannotCreate(name, ERROR_ACCESS_DENIED);
        }
        auto look = TFileLook::Of(existing.Get());
        if (!look) {
            RaiseCannotCreateForLastError(name);
        }
        found = {disk->Identity, std::move(*look)};
        existing.Close(); // a file open here could not be renamed over
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        RaiseCannotCreateForLastError(name);
    }
    auto temporary = TTemporaryFile::Create(FolderOf(*path));
    if (!temporary) {
        RaiseCannotCreateForLastError(name);
    }
    return std::make_unique<TReplacedOutput>(name, *path, std::move(temporary), std::move(found));
}

std::unique_ptr<TOutput> OpenStandardOutput(TConversionMonitor* monitor) {
    THandle output = DuplicateStandardHandle(STD_OUTPUT_HANDLE);
    if (!output) {
        RaiseStreamWriteError(static_cast<int>(::GetLastError()));
    }
    return std::make_unique<TDirectOutput>(std::move(output), monitor);
}

} // namespace kestrand
