#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>
#include <utility>

namespace kestrand {

// Owns one open file descriptor and closes it when it goes; moved, never copied.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor();

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    // Closes now: 0, or the errno of a failed close. The descriptor is gone either way.
    int Close();

private:
    int fd_ = -1;
};

// Calls `call` again for as long as a signal interrupts it (it returns -1 with errno EINTR),
// and returns what the last call returned.
template <typename TCall> auto RetryInterrupted(TCall call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// openat(2), retried when a signal interrupts it (a FIFO's open waits); an empty descriptor
// with errno set on failure. O_CLOEXEC is always added.
TFileDescriptor OpenAt(int folder, const char* name, int flags, mode_t mode = 0);

// read(2), retried when a signal interrupts it: the bytes read, 0 at the end, -1 with errno.
ssize_t ReadSome(int fd, char* buffer, std::size_t size);

// write(2), retried when a signal interrupts it: the bytes written (some, unless `size` is 0),
// or -1 with errno. A write that takes nothing fails with EIO: a device that takes nothing
// would otherwise be asked forever.
ssize_t WriteSome(int fd, const char* bytes, std::size_t size);

// Writes all of `bytes`, across short writes and interruptions; false with errno on failure.
bool WriteAll(int fd, const char* bytes, std::size_t size);

} // namespace kestrand
