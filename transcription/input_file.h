#pragma once

#include "transcription/read_ahead.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kestrand {

// The input of a conversion, read in large chunks. It is opened read-only and never created
// or changed. A named file ends where the file system says its size ends, asked anew before
// every read (so a device that reports size 0 ends at once); standard input ends at its end of
// file, since a pipe reports no size. Every failure is raised as a TFileError. A regular file
// is read ahead on a second thread; other inputs are read as they are asked for, since their
// reads may wait for a writer.
class TInputFile {
public:
    static constexpr std::size_t kBufferSize = 256 * 1024;

    explicit TInputFile(const std::string& name);
    static TInputFile StandardInput();

    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile();

    // The next chunk of bytes, valid until the next call; empty once the input has ended.
    std::string_view Read();
    void Close();

private:
    TInputFile(int fd, bool named);
    std::size_t ReadInto(char* buffer, std::size_t size);

    int fd_;
    // A named file is opened and closed here and ends at its size; standard input is neither.
    bool named_;
    off_t position_ = 0;
    // Anything but a regular file is read into buffer_ when asked; a regular file is read ahead.
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<TReadAhead> readAhead_;
};

} // namespace kestrand
