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

// A failing fstat counts as "not regular": the reads that follow report it.
bool IsRegularFile(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

TInputFile::TInputFile(const std::string& name) : TInputFile(OpenForReading(name), true) {}

TInputFile TInputFile::StandardInput() {
    return TInputFile(STDIN_FILENO, false);
}

TInputFile::TInputFile(int fd, bool named)
    : fd_(fd), named_(named),
      buffer_(IsRegularFile(fd) ? nullptr : std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

TInputFile::~TInputFile() {
    // The reader must stop before its descriptor is closed.
    readAhead_.reset();
    if (named_ && fd_ >= 0) {
        ::close(fd_);
    }
}

std::string_view TInputFile::Read() {
    if (buffer_) {
        return {buffer_.get(), ReadInto(buffer_.get(), kBufferSize)};
    }
    if (!readAhead_) {
        readAhead_ = std::make_unique<TReadAhead>(
            [this](char* buffer, std::size_t size) { return ReadInto(buffer, size); }, kBufferSize);
    }
    return readAhead_->Next();
}

std::size_t TInputFile::ReadInto(char* buffer, std::size_t size) {
    std::size_t wanted = size;
    if (named_) {
        struct stat status;
        if (::fstat(fd_, &status) != 0) {
            RaiseInputError(errno);
        }
        if (position_ >= status.st_size) {
            return 0;
        }
        wanted = std::min<std::size_t>(wanted, status.st_size - position_);
    }
    ssize_t got;
    do {
        got = ::read(fd_, buffer, wanted);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        RaiseInputError(errno);
    }
    if (got == 0 && named_) {
        // The file system promised more bytes than the file delivers.
        throw TFileError("Read beyond end of file");
    }
    position_ += got;
    return got;
}

void TInputFile::Close() {
    readAhead_.reset();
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
