#include "transcription/output_file.h"

#include "transcription/file_error.h"
#include "transcription/output_location.h"
#include "transcription/standard_streams.h"
#include "transcription/termination_cleanup.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <utility>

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

// A pipe of 1 MiB (Linux's default pipe-max-size, the most an unprivileged process may ask
// for), or as near to it as the system's limits and the user's pipe quota allow: with the
// default 64 KiB, every write of a 128 KiB output piece waits for the reader halfway and the
// two sides take turns. A pipe made larger already stays as it is. Returns the pipe's
// capacity, whether or not it grew; 0 for anything but a pipe, or one whose size is not told.
std::size_t EnlargeIfPipe(int fd, const struct stat& status) {
    constexpr int kPipeSize = 1024 * 1024;
    if (!S_ISFIFO(status.st_mode)) {
        return 0;
    }
    int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    if (capacity <= 0) {
        return 0;
    }
    for (int size = kPipeSize; size > capacity; size /= 2) {
        if (const int enlarged = ::fcntl(fd, F_SETPIPE_SZ, size); enlarged > 0) {
            capacity = enlarged;
            break;
        }
        if (errno != EPERM) {
            break;
        }
    }
    return static_cast<std::size_t>(capacity);
}

// A nameless file in the temporary folder ($TMPDIR, or /tmp when that is unset or unusable),
// for the new contents of a file written in place.
std::unique_ptr<TTemporaryFile> CreateSpool() {
    const char* const candidates[] = {std::getenv("TMPDIR"), "/tmp"};
    for (const char* folderName : candidates) {
        if (folderName == nullptr || *folderName == '\0') {
            continue;
        }
        const TFileDescriptor folder = OpenAt(AT_FDCWD, folderName, O_PATH | O_DIRECTORY);
        auto spool =
            folder ? TTemporaryFile::Create(folder.Get(), TTemporaryKind::Anonymous) : nullptr;
        if (spool) {
            spool->DropName();
            return spool;
        }
    }
    return nullptr;
}

// Copies the first `size` bytes of `from` to `to` at its current offset.
bool CopyAll(int from, int to, off_t size) {
    off_t offset = 0;
    while (offset < size) {
        const ssize_t sent = RetryInterrupted(
            [&] { return ::sendfile(to, from, &offset, static_cast<std::size_t>(size - offset)); });
        if (sent <= 0) {
            if (sent == 0) {
                errno = EIO; // the spool is shorter than it was a moment ago
            }
            return false;
        }
    }
    return true;
}

} // namespace

TOutputFile::TOutputFile(std::string name, TFileDescriptor direct)
    : name_(std::move(name)), mode_(TMode::Direct), target_(std::move(direct)) {
    if (struct stat status; ::fstat(target_.Get(), &status) == 0) {
        existing_ = TFileIdentity{status.st_dev, status.st_ino};
        pipeCapacity_ = EnlargeIfPipe(target_.Get(), status);
    }
}

TOutputFile TOutputFile::StandardOutput() {
    TFileDescriptor stream = DuplicateStandardOutput();
    if (!stream) {
        RaiseStreamWriteError(errno);
    }
    return TOutputFile("-", std::move(stream));
}

TOutputFile::TOutputFile(const std::string& name, TTemporaryKind temporaryKind)
    : name_(name), mode_(TMode::Replace) {
    TOutputLocation location = LocateOutput(name);
    folder_ = std::move(location.Folder);
    leaf_ = std::move(location.Leaf);
    if (location.Existing || location.ByKernel) {
        OpenExisting(location.ByKernel, location.FolderStatus, temporaryKind);
        return;
    }
    temporary_ = TTemporaryFile::Create(folder_.Get(), temporaryKind);
    if (!temporary_) {
        RaiseCannotCreate(name_, errno);
    }
    look_ = TFileLook::ForNewFile();
}

void TOutputFile::OpenExisting(bool byKernel, const struct stat& folderStatus,
                               TTemporaryKind temporaryKind) {
    // Opening for writing asks the permission that writing in place needs, so a file its
    // owner made read-only is refused however it would be written. A FIFO's open waits for
    // a reader, as the shell's does. What /dev/stdout or /dev/fd/N leads to is a stream the
    // caller opened, so it is added to as that stream would be: after what `>` left (nothing)
    // or what `>>` kept.
    target_ = OpenAt(folder_.Get(), leaf_.c_str(),
                     O_WRONLY | O_NOCTTY | (byKernel ? O_APPEND : O_NOFOLLOW));
    struct stat status;
    if (!target_ || ::fstat(target_.Get(), &status) != 0) {
        RaiseCannotCreate(name_, errno);
    }
    existing_ = TFileIdentity{status.st_dev, status.st_ino};
    if (byKernel || !S_ISREG(status.st_mode)) {
        mode_ = TMode::Direct;
        pipeCapacity_ = EnlargeIfPipe(target_.Get(), status);
        return;
    }
    if (MayReplace(folderStatus, status)) {
        temporary_ = TTemporaryFile::Create(folder_.Get(), temporaryKind);
        if (temporary_ && (look_ = TFileLook::TakeOver(target_.Get(), status, temporary_->Fd()))) {
            target_.Close();
            return;
        }
        temporary_.reset();
    }
    mode_ = TMode::InPlace;
    temporary_ = CreateSpool();
    if (!temporary_) {
        RaiseCannotCreate(name_, errno);
    }
}

int TOutputFile::WriteFd() const {
    return mode_ == TMode::Direct ? target_.Get() : temporary_->Fd();
}

void TOutputFile::Write(std::string_view bytes) {
    if (!WriteAll(WriteFd(), bytes.data(), bytes.size())) {
        RaiseStreamWriteError(errno);
    }
}

void TOutputFile::Commit() {
    switch (mode_) {
    case TMode::Direct:
        if (const int failure = target_.Close()) {
            RaiseStreamWriteError(failure);
        }
        break;
    case TMode::Replace:
        CommitReplacement();
        break;
    case TMode::InPlace:
        CommitInPlace();
        break;
    }
}

void TOutputFile::CommitReplacement() {
    const int fd = temporary_->Fd();
    if (!look_->Finish(fd)) {
        RaiseCannotCreate(name_, errno);
    }
    if (::fsync(fd) != 0) {
        RaiseStreamWriteError(errno);
    }
    if (!temporary_->RenameOver(leaf_)) {
        RaiseCannotCreate(name_, errno);
    }
    temporary_.reset();
    // The rename itself is made durable by syncing the folder; a folder we may not read
    // cannot be synced, and a file system that cannot sync folders says EINVAL.
    const TFileDescriptor folder = OpenAt(folder_.Get(), ".", O_RDONLY | O_DIRECTORY);
    if (folder && ::fsync(folder.Get()) != 0 && errno != EINVAL) {
        RaiseStreamWriteError(errno);
    }
}

void TOutputFile::CommitInPlace() {
    const int spool = temporary_->Fd();
    const int target = target_.Get();
    struct stat spooled;
    if (::fstat(spool, &spooled) != 0) {
        RaiseStreamWriteError(errno);
    }
    const off_t size = spooled.st_size;
    // Two runs into the same file take turns, so their bytes never mix.
    if (RetryInterrupted([&] { return ::flock(target, LOCK_EX); }) != 0) {
        RaiseStreamWriteError(errno);
    }
    // From here the file is overwritten: a termination signal waits until it is whole again.
    const TTerminationHeld held;
    // A full disk fails here, before the first byte is overwritten. Where the file system
    // cannot reserve space, the overwrite goes ahead unreserved.
    if (size > 0 &&
        RetryInterrupted([&] { return ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size); }) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        RaiseStreamWriteError(errno);
    }
    if (!CopyAll(spool, target, size) ||
        RetryInterrupted([&] { return ::ftruncate(target, size); }) != 0 || ::fsync(target) != 0) {
        RaiseStreamWriteError(errno);
    }
    if (const int failure = target_.Close()) {
        RaiseStreamWriteError(failure);
    }
}

} // namespace kestrand
