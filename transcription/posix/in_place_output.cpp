#include "transcription/posix/in_place_output.h"

#include "transcription/file_error.h"
#include "transcription/page_buffer.h"
#include "transcription/posix/file_attributes.h"
#include "transcription/posix/ready_wait.h"
#include "transcription/posix/termination_hold.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace kestrand {

namespace {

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

// Copies bytes `from` to `to` of the spool to the same place in the target.
bool CopyRange(int spool, int target, off_t from, off_t to) {
    if (::lseek(target, from, SEEK_SET) != from) {
        return false;
    }
    off_t offset = from;
    while (offset < to) {
        const ssize_t sent = RetryInterrupted([&] {
            return ::sendfile(target, spool, &offset, static_cast<std::size_t>(to - offset));
        });
        if (sent <= 0) {
            if (sent == 0) {
                errno = EIO; // the spool is shorter than it was a moment ago
            }
            return false;
        }
    }
    return true;
}

// Writes the first `size` bytes of the file over themselves, so that every block of them is
// allocated, holes included, and overwriting them needs no new space after (on a file system
// that does not copy on write). What the bytes say does not change, whatever fails. Holes
// cannot be told reliably: FUSE file systems report none.
bool AllocateBytesInPlace(int fd, off_t size) {
    if (size > 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) {
        errno = EACCES; // a file we may write but not read
        return false;
    }
    constexpr std::size_t kChunk = std::size_t{256} * 1024;
    static_assert(kChunk % kLargestPageSize == 0);
    const TPageBuffer chunk = MakePageBuffer(kChunk);
    for (off_t offset = 0; offset < size;) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(size - offset, kChunk));
        const ssize_t got =
            RetryInterrupted([&] { return ::pread(fd, chunk.get(), wanted, offset); });
        if (got <= 0) {
            if (got == 0) {
                errno = EIO; // shorter than it said a moment ago
            }
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t written = RetryInterrupted([&] {
                return ::pwrite(fd, chunk.get() + put, static_cast<std::size_t>(got - put),
                                offset + put);
            });
            if (written <= 0) {
                if (written == 0) {
                    errno = EIO;
                }
                return false;
            }
            put += written;
        }
        offset += got;
    }
    // Some file systems (FUSE, NFS) report a lack of space only when the data is flushed.
    return ::fsync(fd) == 0;
}

// Makes sure that writing `size` bytes over the file cannot run out of space: the space is
// reserved where the file system can; elsewhere the part past the current end is written
// first and the rest is written over itself (both taken back if that fails), so that only
// allocated blocks are overwritten after. False with errno set, the file's bytes as they
// were, when the space cannot be had.
bool SecureSpace(int target, int spool, off_t size) {
    if (size == 0) {
        return true;
    }
    if (RetryInterrupted([&] { return ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size); }) == 0) {
        return true;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    struct stat status;
    if (::fstat(target, &status) != 0) {
        return false;
    }
    if ((size > status.st_size && !CopyRange(spool, target, status.st_size, size)) ||
        !AllocateBytesInPlace(target, std::min(size, status.st_size))) {
        const int failure = errno;
        RetryInterrupted([&] { return ::ftruncate(target, status.st_size); });
        errno = failure;
        return false;
    }
    return true;
}

// Takes the file's exclusive lock; with a monitor, waits for another holder in short pauses
// that a cancel ends, and shows the wait.
void LockTakingTurns(int fd, TConversionMonitor* monitor) {
    if (monitor == nullptr) {
        if (RetryInterrupted([&] { return ::flock(fd, LOCK_EX); }) != 0) {
            RaiseStreamWriteError(errno);
        }
        return;
    }
    std::optional<TWaitShown> shown;
    while (RetryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        if (errno != EWOULDBLOCK) {
            RaiseStreamWriteError(errno);
        }
        if (!shown) {
            shown.emplace(monitor, TWaitingFor::OutputLock);
        }
        PauseUnlessCancelled(*monitor, std::chrono::milliseconds(50));
    }
}

} // namespace

TInPlaceOutput::TInPlaceOutput(const std::string& name, TFileDescriptor target,
                               const struct stat& status, TConversionMonitor* monitor)
    : target_(std::move(target)), status_(status), monitor_(monitor),
      capabilities_(CapabilitiesOf(target_.Get())), spool_(CreateSpool()) {
    if (!spool_) {
        RaiseCannotCreate(name, errno);
    }
}

void TInPlaceOutput::Write(std::string_view bytes) {
    if (!WriteAll(spool_->Fd(), bytes.data(), bytes.size())) {
        RaiseStreamWriteError(errno);
    }
}

void TInPlaceOutput::Commit() {
    const int spool = spool_->Fd();
    const int target = target_.Get();
    struct stat spooled;
    if (::fstat(spool, &spooled) != 0) {
        RaiseStreamWriteError(errno);
    }
    const off_t size = spooled.st_size;
    // Two runs into the same file take turns, so their bytes never mix.
    LockTakingTurns(target, monitor_);
    // From here the file is overwritten: a termination signal waits until it is whole again.
    const TTerminationHeld held;
    int failure = 0;
    if (!SecureSpace(target, spool, size) || !CopyRange(spool, target, 0, size) ||
        RetryInterrupted([&] { return ::ftruncate(target, size); }) != 0) {
        failure = errno;
    }
    // Writing cleared the set-id bits and file capabilities (for anyone but a privileged
    // caller), also when it then failed: they come back.
    if (const int lost = GiveBackPrivileges(); failure == 0) {
        failure = lost;
    }
    if (failure == 0 && ::fsync(target) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        RaiseStreamWriteError(failure);
    }
    if (const int closing = target_.Close()) {
        RaiseStreamWriteError(closing);
    }
}

// 0, or the errno of what could not be given back.
int TInPlaceOutput::GiveBackPrivileges() {
    const int target = target_.Get();
    struct stat now;
    if (::fstat(target, &now) != 0) {
        return errno;
    }
    if (const mode_t cleared = status_.st_mode & ~now.st_mode & (S_ISUID | S_ISGID);
        cleared != 0 && ::fchmod(target, (now.st_mode & 07777) | cleared) != 0) {
        return errno;
    }
    if (!capabilities_.empty() && CapabilitiesOf(target).empty() &&
        !GiveCapabilities(target, capabilities_)) {
        return errno;
    }
    return 0;
}

} // namespace kestrand
