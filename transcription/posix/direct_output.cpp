#include "transcription/posix/direct_output.h"

#include "transcription/file_error.h"
#include "transcription/posix/ready_wait.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <utility>

namespace kestrand {

namespace {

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

} // namespace

TDirectOutput::TDirectOutput(TFileDescriptor fd, TConversionMonitor* monitor)
    : fd_(std::move(fd)), monitor_(monitor) {
    if (struct stat status; ::fstat(fd_.Get(), &status) == 0) {
        identity_ = TFileIdentity{status.st_dev, status.st_ino};
        pipeCapacity_ = EnlargeIfPipe(fd_.Get(), status);
    }
}

void TDirectOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = WriteSome(fd_.Get(), bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (errno != EAGAIN) {
            RaiseStreamWriteError(errno);
        }
        if (const int failure =
                WaitUntilReady(fd_.Get(), POLLOUT, monitor_, TWaitingFor::OutputReader)) {
            RaiseStreamWriteError(failure);
        }
    }
}

void TDirectOutput::Commit() {
    if (const int failure = fd_.Close()) {
        RaiseStreamWriteError(failure);
    }
}

} // namespace kestrand
