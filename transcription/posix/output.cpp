#include "transcription/output.h"

#include "transcription/file_error.h"
#include "transcription/posix/direct_output.h"
#include "transcription/posix/in_place_output.h"
#include "transcription/posix/output_location.h"
#include "transcription/posix/ready_wait.h"
#include "transcription/posix/replaced_output.h"
#include "transcription/posix/standard_descriptors.h"
#include "transcription/posix/temporary_file.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrand {

namespace {

// Replacing a file with other names would part them from it, and in a sticky folder only a
// privileged caller, the file's owner or the folder's may rename over it.
bool MayReplace(const struct stat& folder, const struct stat& file) {
    const uid_t caller = ::geteuid();
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    return file.st_nlink == 1 &&
           (!sticky || caller == 0 || file.st_uid == caller || folder.st_uid == caller);
}

TFileIdentity IdentityOf(const struct stat& status) {
    return {status.st_dev, status.st_ino};
}

// Opens for writing what `type` (an st_mode) says is there. Without a monitor, or for a
// regular file, it is a plain open: a FIFO's waits for a reader as the shell's does, until a
// signal ends the program, and a regular file with a lease on it would refuse a non-blocking
// one. Anything else is opened non-blocking, which its writes then keep, so that a cancel
// reaches every wait; a FIFO without a reader (ENXIO) is tried again every little while
// until one comes, since poll cannot wait for a reader.
TFileDescriptor OpenForWriting(int folder, const char* leaf, int flags, mode_t type,
                               TConversionMonitor* monitor) {
    if (monitor == nullptr || S_ISREG(type)) {
        return OpenAt(folder, leaf, flags);
    }
    TFileDescriptor stream = OpenAt(folder, leaf, flags | O_NONBLOCK);
    if (stream || errno != ENXIO || !S_ISFIFO(type)) {
        return stream;
    }
    // Often enough that a reader or a cancel is noticed at once, seldom enough to cost nothing.
    constexpr std::chrono::milliseconds kReaderPause{20};
    const TWaitShown shown(monitor, TWaitingFor::OutputReader);
    do {
        PauseUnlessCancelled(*monitor, kReaderPause);
        stream = OpenAt(folder, leaf, flags | O_NONBLOCK);
    } while (!stream && errno == ENXIO);
    return stream;
}

// An existing regular file, replaced where its replacement can look the same, else written
// in place.
std::unique_ptr<TOutput> OpenExistingFile(const std::string& name, TOutputLocation& location,
                                          TFileDescriptor file, const struct stat& status,
                                          TTemporaryKind temporaryKind,
                                          TConversionMonitor* monitor) {
    if (MayReplace(location.FolderStatus, status) && !KeepsItsNames(location.Folder.Get())) {
        if (auto temporary = TTemporaryFile::Create(location.Folder.Get(), temporaryKind)) {
            if (auto look = TFileLook::TakeOver(file.Get(), status, temporary->Fd())) {
                return std::make_unique<TReplacedOutput>(
                    name, std::move(location.Folder), std::move(location.Leaf),
                    std::move(temporary), std::move(*look), IdentityOf(status));
            }
        }
    }
    if ((::fcntl(file.Get(), F_GETFL) & O_ACCMODE) == O_RDONLY) {
        RaiseCannotCreate(name, ETXTBSY); // a running program that may not be replaced
    }
    // Writing clears set-id bits and file capabilities; in place, only someone who may set
    // them again may write.
    if (!MayKeepSetIdBits(status) || !MayKeepCapabilities(file.Get())) {
        RaiseCannotCreate(name, EPERM);
    }
    return std::make_unique<TInPlaceOutput>(name, std::move(location.Folder), location.Leaf,
                                            std::move(file), status, temporaryKind, monitor);
}

} // namespace

std::unique_ptr<TOutput> OpenOutput(const std::string& name, TTemporaryKind temporaryKind,
                                    TConversionMonitor* monitor) {
    TOutputLocation location = LocateOutput(name);
    const int folder = location.Folder.Get();
    const char* leaf = location.Leaf.c_str();
    if (location.ByKernel) {
        // What /dev/stdout or /dev/fd/N leads to is a stream the caller opened, so it is
        // added to as that stream would be: after what `>` left (nothing) or what `>>` kept.
        // Its type is what the link leads to; one that cannot be told is no regular file.
        struct stat target {};
        ::fstatat(folder, leaf, &target, 0);
        TFileDescriptor stream =
            OpenForWriting(folder, leaf, O_WRONLY | O_NOCTTY | O_APPEND, target.st_mode, monitor);
        if (!stream) {
            RaiseCannotCreate(name, errno);
        }
        return std::make_unique<TDirectOutput>(std::move(stream), monitor);
    }
    if (!location.Existing) {
        if (KeepsItsNames(folder)) {
            RaiseCannotCreate(name, EPERM);
        }
        auto temporary = TTemporaryFile::Create(folder, temporaryKind);
        if (!temporary) {
            RaiseCannotCreate(name, errno);
        }
        TFileLook look = TFileLook::ForNewFile(folder);
        return std::make_unique<TReplacedOutput>(name, std::move(location.Folder),
                                                 std::move(location.Leaf), std::move(temporary),
                                                 std::move(look), std::nullopt);
    }
    // Opening for writing asks the permission that writing in place needs, so a file its
    // owner made read-only is refused however it would be written. A regular file is read
    // too where that is allowed: written in place where no space can be reserved, its bytes
    // are first written over themselves.
    const mode_t type = location.Existing->st_mode;
    constexpr int kOpenFlags = O_NOCTTY | O_NOFOLLOW;
    TFileDescriptor file;
    if (S_ISREG(type)) {
        file = OpenForWriting(folder, leaf, O_RDWR | kOpenFlags, type, monitor);
    }
    if (!file && (!S_ISREG(type) || errno == EACCES)) {
        file = OpenForWriting(folder, leaf, O_WRONLY | kOpenFlags, type, monitor);
    }
    // A running program cannot be written to, but it can be replaced: it is opened for
    // taking its look over, and the permission to write it is asked on its own.
    if (!file && errno == ETXTBSY) {
        file = OpenAt(folder, leaf, O_RDONLY | O_NOCTTY | O_NOFOLLOW);
        if (file && ::faccessat(folder, leaf, W_OK, AT_EACCESS) != 0) {
            file = TFileDescriptor();
        }
    }
    struct stat status;
    if (!file || ::fstat(file.Get(), &status) != 0) {
        RaiseCannotCreate(name, errno);
    }
    // What was opened must be what was looked at: another entry put in its place since then
    // was never checked.
    if (IdentityOf(status) != IdentityOf(*location.Existing)) {
        RaiseCannotCreate(name, EAGAIN);
    }
    if (!S_ISREG(status.st_mode)) {
        return std::make_unique<TDirectOutput>(std::move(file), monitor);
    }
    return OpenExistingFile(name, location, std::move(file), status, temporaryKind, monitor);
}

std::unique_ptr<TOutput> OpenStandardOutput(TConversionMonitor* monitor) {
    TFileDescriptor stream = DuplicateStandardOutput();
    if (!stream) {
        RaiseStreamWriteError(errno);
    }
    return std::make_unique<TDirectOutput>(std::move(stream), monitor);
}

} // namespace kestrand
