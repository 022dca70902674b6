#include "transcription/in_place_output.h"

#include "transcription/file_error.h"
#include "transcription/termination_hold.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace kestrand {

namespace {

constexpr off_t kBlockUnit = 512; // what st_blocks counts in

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

// Whether the first `size` bytes of the file have blocks of their own, so that overwriting
// them needs no new space (on a file system that does not copy on write).
bool AllocatedUpTo(int fd, const struct stat& status, off_t size) {
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    return (hole < 0 || hole >= size) && status.st_blocks * kBlockUnit >= status.st_size;
}

// Makes sure that writing `size` bytes over the file cannot run out of space: the space is
// reserved where the file system can, else the part past the current end is written first
// (and taken back if that fails), so that only allocated blocks are overwritten after.
// False with errno set, the file as it was, when the space cannot be had or guaranteed.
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
    if (!AllocatedUpTo(target, status, std::min(size, status.st_size))) {
        errno = EOPNOTSUPP; // holes would need new space in the middle of the overwrite
        return false;
    }
    if (size > status.st_size && !CopyRange(spool, target, status.st_size, size)) {
        const int failure = errno;
        RetryInterrupted([&] { return ::ftruncate(target, status.st_size); });
        errno = failure;
        return false;
    }
    return true;
}

} // namespace

TInPlaceOutput::TInPlaceOutput(const std::string& name, TFileDescriptor target,
                               const struct stat& status)
    : target_(std::move(target)), status_(status), spool_(CreateSpool()) {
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
    if (RetryInterrupted([&] { return ::flock(target, LOCK_EX); }) != 0) {
        RaiseStreamWriteError(errno);
    }
    // From here the file is overwritten: a termination signal waits until it is whole again.
    const TTerminationHeld held;
    if (!SecureSpace(target, spool, size)) {
        RaiseStreamWriteError(errno);
    }
    struct stat now;
    if (!CopyRange(spool, target, 0, size) ||
        RetryInterrupted([&] { return ::ftruncate(target, size); }) != 0 ||
        ::fstat(target, &now) != 0) {
        RaiseStreamWriteError(errno);
    }
    // Writing cleared the set-id bits (for anyone but a privileged caller); they come back.
    if (const mode_t cleared = status_.st_mode & ~now.st_mode & (S_ISUID | S_ISGID);
        cleared != 0 && ::fchmod(target, (now.st_mode & 07777) | cleared) != 0) {
        RaiseStreamWriteError(errno);
    }
    if (::fsync(target) != 0) {
        RaiseStreamWriteError(errno);
    }
    if (const int failure = target_.Close()) {
        RaiseStreamWriteError(failure);
    }
}

} // namespace kestrand
