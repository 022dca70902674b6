#include "transcription/input_file.h"

#include "transcription/file_error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrand {

namespace {

int OpenForReading(const std::string& name) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        RaiseInputError(errno);
    }
    return fd;
}

} // namespace

TInputFile::TInputFile(const std::string& name) : TInputFile(OpenForReading(name), true) {}

TInputFile TInputFile::StandardInput() {
    return TInputFile(STDIN_FILENO, false);
}

TInputFile::TInputFile(int fd, bool named)
    : fd_(fd), named_(named), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TInputFile::~TInputFile() {
    if (named_ && fd_ >= 0) {
        ::close(fd_);
    }
}

std::string_view TInputFile::Read() {
    std::size_t wanted = kBufferSize;
    if (named_) {
        struct stat status;
        if (::fstat(fd_, &status) != 0) {
            RaiseInputError(errno);
        }
        if (position_ >= status.st_size) {
            return {};
        }
        wanted = std::min<std::size_t>(wanted, status.st_size - position_);
    }
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.get(), wanted);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        RaiseInputError(errno);
    }
    if (got == 0 && named_) {
        // The file system promised more bytes than the file delivers.
        throw TFileError("Read beyond end of file");
    }
    position_ += got;
    return {buffer_.get(), static_cast<std::size_t>(got)};
}

void TInputFile::Close() {
    if (!named_ || fd_ < 0) {
        return;
    }
    const int fd = std::exchange(fd_, -1);
    // The descriptor is released even when close reports an error; retrying could close
    // another thread's file.
    if (::close(fd) != 0 && errno != EINTR) {
        RaiseInputError(errno);
    }
}

} // namespace kestrand
