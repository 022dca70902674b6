#include "transcription/posix/in_place_output.h"

#include "transcription/file_error.h"
#include "transcription/page_buffer.h"
#include "transcription/posix/file_attributes.h"
#include "transcription/posix/output_location.h"
#include "transcription/posix/ready_wait.h"
#include "transcription/posix/termination_hold.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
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

constexpr char kKeptSuffix[] = ".kestrand-new";

// Failures that say the folder takes no name of ours that we could remove again, or not this
// one: the new contents are then not kept beside the file.
bool FolderRefusesNames(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG ||
           error == EOPNOTSUPP;
}

} // namespace

TInPlaceOutput::TInPlaceOutput(const std::string& name, TFileDescriptor folder, std::string leaf,
                               TFileDescriptor target, const struct stat& status,
                               TTemporaryKind kind, TConversionMonitor* monitor,
                               TOverwrite overwrite)
    : name_(name), folder_(std::move(folder)), leaf_(std::move(leaf)), target_(std::move(target)),
      status_(status), kind_(kind), monitor_(monitor), overwrite_(overwrite),
      capabilities_(CapabilitiesOf(target_.Get())), spool_(CreateSpool()) {
    if (!spool_) {
        RaiseCannotCreate(name, errno);
    }
}

bool TInPlaceOutput::Overwrite(int spool, int target, off_t size) {
    return CopyRange(spool, target, 0, size);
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
    KeepNewContents(size);
    int failure = 0;
    bool overwriting = false;
    if (!SecureSpace(target, spool, size)) {
        failure = errno; // the file's bytes as they were
    } else {
        overwriting = true;
        if (!overwrite_(spool, target, size) ||
            RetryInterrupted([&] { return ::ftruncate(target, size); }) != 0) {
            failure = errno;
        }
    }
    // Writing cleared the set-id bits and file capabilities (for anyone but a privileged
    // caller), also when it then failed: they come back.
    if (const int lost = GiveBackPrivileges(); failure == 0) {
        failure = lost;
    }
    if (failure == 0 && ::fsync(target) != 0) {
        failure = errno;
    }
    if (failure != 0 && overwriting && !kept_.empty()) {
        throw TOverwriteError(failure, KeptName());
    }
    // The file is whole, old or new: the kept copy has done its work.
    if (!kept_.empty()) {
        ::unlinkat(folder_.Get(), kept_.c_str(), 0);
    }
    if (failure != 0) {
        RaiseStreamWriteError(failure);
    }
    if (const int closing = target_.Close()) {
        RaiseStreamWriteError(closing);
    }
}

// Copies the new contents beside the file under their visible name, complete and synced
// before the name appears, unless the folder takes no name of ours. Raises, the file as it
// was, when the copy cannot be made; a name already taken is never touched.
void TInPlaceOutput::KeepNewContents(off_t size) {
    if (KeepsItsNames(folder_.Get())) {
        return;
    }
    const auto copy = TTemporaryFile::Create(folder_.Get(), kind_);
    if (!copy) {
        if (FolderRefusesNames(errno)) {
            return;
        }
        RaiseCannotCreate(KeptName(), errno);
    }
    if (!CopyRange(spool_->Fd(), copy->Fd(), 0, size) || ::fsync(copy->Fd()) != 0) {
        RaiseStreamWriteError(errno);
    }
    const std::string kept = leaf_ + kKeptSuffix;
    if (!copy->LinkAs(kept)) {
        if (FolderRefusesNames(errno)) {
            return;
        }
        RaiseCannotCreate(KeptName(), errno);
    }
    kept_ = kept;
    SyncFolder(folder_.Get());
}

// The kept copy's name as the user can find it: beside the output as they named it, or, where
// a link led to another folder, by that folder's path.
std::string TInPlaceOutput::KeptName() const {
    const std::size_t slash = name_.rfind('/');
    const std::size_t last = slash == std::string::npos ? 0 : slash + 1;
    if (name_.compare(last, std::string::npos, leaf_) == 0) {
        return name_ + kKeptSuffix;
    }
    std::string folder(PATH_MAX, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(folder_.Get());
    const ssize_t length = ::readlink(self.c_str(), folder.data(), folder.size());
    folder.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return (folder.empty() || folder == "/" ? folder : folder + "/") + leaf_ + kKeptSuffix;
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
