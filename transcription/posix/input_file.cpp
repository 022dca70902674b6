#include "transcription/input_file.h"

#include "transcription/file_descriptor.h"
#include "transcription/file_error.h"
#include "transcription/page_buffer.h"
#include "transcription/posix/read_ahead.h"
#include "transcription/posix/ready_wait.h"
#include "transcription/posix/standard_descriptors.h"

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

struct TInputFile::TState {
    TState(TFileDescriptor fd, TConversionMonitor* monitor);
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;
    ~TState();

    void StartReading();
    std::size_t ReadInto(char* buffer, std::size_t size);
    std::size_t ReadWhenReady(char* buffer, std::size_t size);

    TFileDescriptor fd_;
    TConversionMonitor* monitor_;
    TChunkWatch watch_;
    std::optional<TFileIdentity> regularFile_;
    bool readAheadPays_ = false;
    // How this input is read: once reading has started, exactly one of the two is set.
    std::unique_ptr<TReadAhead> readAhead_;
    TPageBuffer buffer_;
};

TInputFile::TInputFile(const std::string& name, TConversionMonitor* monitor)
    : TInputFile(std::make_unique<TState>(OpenForReading(name), monitor)) {}

TInputFile TInputFile::StandardInput(TConversionMonitor* monitor) {
    return TInputFile(std::make_unique<TState>(StandardInputForReading(), monitor));
}

TInputFile::TInputFile(std::unique_ptr<TState> state) : state_(std::move(state)) {}

TInputFile::~TInputFile() = default;

TInputFile::TState::TState(TFileDescriptor fd, TConversionMonitor* monitor)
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

TInputFile::TState::~TState() {
    // The reader must stop before its descriptor is closed.
    readAhead_.reset();
}

const std::optional<TFileIdentity>& TInputFile::RegularFile() const {
    return state_->regularFile_;
}

// On the first read, so that nothing is read before the output has been opened.
void TInputFile::TState::StartReading() {
    if (readAheadPays_) {
        try {
            readAhead_ = std::make_unique<TReadAhead>(
                [this](char* buffer, std::size_t size) {
                    const std::size_t got = ReadInto(buffer, size);
                    if (watch_ && got > 0) {
                        watch_({buffer, got});
                    }
                    return got;
                },
                kBufferSize);
            return;
        } catch (const std::system_error&) {
            // No thread to be had: read on this one.
        }
    }
    buffer_ = MakePageBuffer(kBufferSize);
}

std::string_view TInputFile::Read() {
    TState& state = *state_;
    if (state.monitor_ != nullptr) {
        state.monitor_->CheckCancelled();
    }
    if (!state.readAhead_ && !state.buffer_) {
        state.StartReading();
    }
    const std::string_view chunk =
        state.readAhead_ ? state.readAhead_->Next()
                         : std::string_view(state.buffer_.get(),
                                            state.ReadWhenReady(state.buffer_.get(), kBufferSize));
    if (!state.readAhead_ && state.watch_ && !chunk.empty()) {
        state.watch_(chunk);
    }
    if (state.monitor_ != nullptr) {
        state.monitor_->AddRead(chunk.size());
    }
    return chunk;
}

void TInputFile::WatchChunks(TChunkWatch watch) {
    state_->watch_ = std::move(watch);
}

std::size_t TInputFile::TState::ReadInto(char* buffer, std::size_t size) {
    const ssize_t got = ReadSome(fd_.Get(), buffer, size);
    if (got < 0) {
        RaiseInputError(errno);
    }
    return static_cast<std::size_t>(got);
}

// Waits until the input has data or its end, or the monitor a cancel, then reads. A FIFO
// opened before its writer must be asked this way: a plain read would report its end.
std::size_t TInputFile::TState::ReadWhenReady(char* buffer, std::size_t size) {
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
    state_->readAhead_.reset();
    if (const int failure = state_->fd_.Close()) {
        RaiseInputError(failure);
    }
}

} // namespace kestrand
