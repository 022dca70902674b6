/*
 * Closes an owned descriptor when its owner is destroyed or assigned over, and runs openat, read
 * and write through RetryInterrupted. WriteAll repeats WriteSome until nothing is left. Failed
 * reads and writes leave their cause in errno, while Close returns it.
 */
#include "transcription/file_descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kestrand {

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    // Without this check, a self-move would close the very descriptor it should keep.
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

TFileDescriptor::~TFileDescriptor() {
    Close();
}

int TFileDescriptor::Close() {
    if (fd_ < 0) {
        return 0;
    }
    // Linux releases the descriptor even when close is interrupted; retrying could close a
    // descriptor another thread has just been given.
    if (::close(Release()) != 0 && errno != EINTR) {
        return errno;
    }
    return 0;
}

TFileDescriptor OpenAt(int folder, const char* name, int flags, mode_t mode) {
    return TFileDescriptor(
        RetryInterrupted([&] { return ::openat(folder, name, flags | O_CLOEXEC, mode); }));
}

ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
    return RetryInterrupted([&] { return ::read(fd, buffer, size); });
}

ssize_t WriteSome(int fd, const char* bytes, std::size_t size) {
    const ssize_t written = RetryInterrupted([&] { return ::write(fd, bytes, size); });
    // No progress on a non-empty buffer counts as EIO; otherwise WriteAll would loop forever with
    // the same size.
    if (written == 0 && size > 0) {
        errno = EIO;
        return -1;
    }
    return written;
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = WriteSome(fd, bytes, size);
        // Bytes from earlier rounds stay written, so a failure can leave partial output.
        if (written < 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace kestrand
