#include "transcription/input_file.h"

#include "transcription/file_error.h"
#include "transcription/posix/read_ahead.h"
#include "transcription/posix/ready_wait.h"
#include "transcription/standard_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace kestrand {

namespace {

// Without O_NONBLOCK, opening a FIFO would wait for a writer where no cancel can reach it.
TFileDescriptor OpenForReading(const std::string& name) {
    TFileDescriptor fd = OpenAt(AT_FDCWD, name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!fd) {
        RaiseInputError(errno);
    }
    return fd;
}

TFileDescriptor StandardInputForReading() {
    TFileDescriptor fd = DuplicateStandardInput();
    if (!fd) {
        RaiseInputError(errno);
    }
    return fd;
}

} // namespace

TInputFile::TInputFile(const std::string& name, TConversionMonitor* monitor)
    : TInputFile(OpenForReading(name), monitor) {}

TInputFile TInputFile::StandardInput(TConversionMonitor* monitor) {
    return TInputFile(StandardInputForReading(), monitor);
}

TInputFile::TInputFile(TFileDescriptor fd, TConversionMonitor* monitor)
    : fd_(std::move(fd)), monitor_(monitor) {
    struct stat status;
    if (::fstat(fd_.Get(), &status) != 0) {
        RaiseInputError(errno);
    }
    if (S_ISREG(status.st_mode)) {
        regularFile_ = TFileIdentity{status.st_dev, status.st_ino};
    }
    if (regularFile_ && monitor_ != nullptr && status.st_size > 0) {
        monitor_->SetTotal(static_cast<std::uint64_t>(status.st_size));
    }
    readAheadPays_ = regularFile_ && static_cast<std::uint64_t>(status.st_size) >= kReadAheadFrom;
}

// On the first read, so that nothing is read before the output has been opened.
void TInputFile::StartReading() {
    if (readAheadPays_) {
        try {
            readAhead_ = std::make_unique<TReadAhead>(
                [this](char* buffer, std::size_t size) { return ReadInto(buffer, size); },
                kBufferSize);
            return;
        } catch (const std::system_error&) {
            // No thread to be had: read on this one.
        }
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

TInputFile::~TInputFile() {
    // The reader must stop before its descriptor is closed.
    readAhead_.reset();
}

std::string_view TInputFile::Read() {
    if (monitor_ != nullptr) {
        monitor_->CheckCancelled();
    }
    if (!readAhead_ && !buffer_) {
        StartReading();
    }
    const std::string_view chunk =
        readAhead_ ? readAhead_->Next()
                   : std::string_view(buffer_.get(), ReadWhenReady(buffer_.get(), kBufferSize));
    if (monitor_ != nullptr) {
        monitor_->AddRead(chunk.size());
    }
    return chunk;
}

std::size_t TInputFile::ReadInto(char* buffer, std::size_t size) {
    const ssize_t got = ReadSome(fd_.Get(), buffer, size);
    if (got < 0) {
        RaiseInputError(errno);
    }
    return static_cast<std::size_t>(got);
}

// Waits until the input has data or its end, or the monitor a cancel, then reads. A FIFO
// opened before its writer must be asked this way: a plain read would report its end.
std::size_t TInputFile::ReadWhenReady(char* buffer, std::size_t size) {
    for (;;) {
        if (const int failure =
                WaitUntilReady(fd_.Get(), POLLIN, monitor_, TWaitingFor::InputWriter)) {
            RaiseInputError(failure);
        }
        const ssize_t got = ReadSome(fd_.Get(), buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EAGAIN) {
            RaiseInputError(errno);
        }
    }
}

void TInputFile::Close() {
    readAhead_.reset();
    if (const int failure = fd_.Close()) {
        RaiseInputError(failure);
    }
}

} // namespace kestrand
