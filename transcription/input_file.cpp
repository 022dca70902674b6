/*
 * Opens an input and hands it out in chunks, on one of two paths that the constructor picks once
 * with fstat. A regular file is read by a TReadAhead calling ReadInto; other inputs, and regular
 * files for which it cannot start, are read into buffer_ on each Read. Both paths use fd_ and
 * raise failures from errno.
 */
#include "transcription/input_file.h"

#include "transcription/file_error.h"
#include "transcription/standard_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace kestrand {

namespace {

TFileDescriptor OpenForReading(const std::string& name) {
    // O_NOCTTY keeps a terminal opened by name from becoming the process's controlling terminal.
    TFileDescriptor fd = OpenAt(AT_FDCWD, name.c_str(), O_RDONLY | O_NOCTTY);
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

TInputFile::TInputFile(const std::string& name) : TInputFile(OpenForReading(name)) {}

TInputFile TInputFile::StandardInput() {
    // Built directly in the caller's object, so the `this` that the read-ahead callback captures
    // stays valid.
    return TInputFile(StandardInputForReading());
}

TInputFile::TInputFile(TFileDescriptor fd) : fd_(std::move(fd)) {
    struct stat status;
    if (::fstat(fd_.Get(), &status) != 0) {
        RaiseInputError(errno);
    }
    if (S_ISREG(status.st_mode)) {
        try {
            readAhead_ = std::make_unique<TReadAhead>(
                [this](char* buffer, std::size_t size) { return ReadInto(buffer, size); },
                kBufferSize);
            // buffer_ stays null here; Read never touches it while readAhead_ is set.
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
    if (readAhead_) {
        return readAhead_->Next();
    }
    // At the end ReadInto returns 0, which makes the view empty.
    return {buffer_.get(), ReadInto(buffer_.get(), kBufferSize)};
}

std::size_t TInputFile::ReadInto(char* buffer, std::size_t size) {
    const ssize_t got = ReadSome(fd_.Get(), buffer, size);
    if (got < 0) {
        RaiseInputError(errno);
    }
    return static_cast<std::size_t>(got);
}

void TInputFile::Close() {
    // Stopped first, so that no read uses a closed or reused descriptor number.
    readAhead_.reset();
    if (const int failure = fd_.Close()) {
        RaiseInputError(failure);
    }
}

} // namespace kestrand
