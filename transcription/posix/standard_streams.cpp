/*
 * Keeps descriptors 0 to 2 occupied and hands out duplicates of standard input and output.
 * PrepareStandardStreams has to run before other files are opened, or one of them could take a
 * closed stream's number.
 */
#include "transcription/standard_streams.h"

#include "transcription/posix/standard_descriptors.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrand {

namespace {

constexpr int kFirstOwnDescriptor = 3;

// Only the opposite access mode is refused, so a stream open for both reading and writing serves
// either way.
TFileDescriptor Duplicate(int stream, int refusedAccess) {
    const int flags = ::fcntl(stream, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == refusedAccess) {
        errno = EBADF;
        return {};
    }
    // Takes the lowest free number from 3 up, so a copy cannot pose as a standard stream.
    return TFileDescriptor(::fcntl(stream, F_DUPFD_CLOEXEC, kFirstOwnDescriptor));
}

} // namespace

void PrepareStandardStreams() {
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // Opened the wrong way round on purpose: using the stream still fails, and Duplicate still
        // reports EBADF as for a closed one.
        const int placeholder =
            ::open("/dev/null", (stream == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        // open returns the lowest free descriptor, which is this one; if even /dev/null is
        // missing, the next run of the loop cannot be helped either.
        if (placeholder >= 0 && placeholder != stream) {
            ::close(placeholder);
            return;
        }
    }
}

bool StandardOutputTakesColour() {
    const char* terminal = std::getenv("TERM");
    return ::isatty(STDOUT_FILENO) == 1 && terminal != nullptr &&
           std::string_view(terminal) != "dumb";
}

bool WriteText(std::FILE* stream, std::string_view text) {
    // True means that stdio took all the bytes; buffered ones may still fail at a later flush.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::optional<TFileIdentity> StandardOutputFile() {
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return TFileIdentity{status.st_dev, status.st_ino};
}

TFileDescriptor DuplicateStandardInput() {
    return Duplicate(STDIN_FILENO, O_WRONLY);
}

TFileDescriptor DuplicateStandardOutput() {
    return Duplicate(STDOUT_FILENO, O_RDONLY);
}

} // namespace kestrand
