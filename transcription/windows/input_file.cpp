/*
 * Reads input in chunks from a named file or standard input, which differ only in how the handle
 * is obtained. The state built around that handle notes whether it is a regular file; if not,
 * reads go through CallCancellably, since they may wait for a writer. A chunk goes from the one
 * buffer to the watch, then to the monitor's count, then to the caller. Failures to open, read or
 * close end in RaiseInputError.
 */
#include "transcription/input_file.h"

#include "transcription/file_error.h"
#include "transcription/page_buffer.h"
#include "transcription/windows/cancel_on_wake.h"
#include "transcription/windows/file_information.h"
#include "transcription/windows/full_path.h"
#include "transcription/windows/handle.h"
#include "transcription/windows/name_patterns.h"
#include "transcription/windows/standard_handles.h"

#include <utility>

namespace kestrand {

namespace {

// Others may go on using the file as they would on POSIX: reading, writing, renaming it.
THandle OpenForReading(const std::string& name) {
    const auto path = FullPath(name);
    THandle file;
    if (path) {
        file = THandle(::CreateFileW(path->c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    }
    // Reached by a name without a full path and by a failed open alike. The empty THandle makes no
    // system call when assigned or destroyed, so the last error still holds the reason.
    if (!file) {
        RaiseInputError(static_cast<int>(ErrorForName(name, ::GetLastError())));
    }
    return file;
}

THandle StandardInputForReading() {
    THandle input = DuplicateStandardHandle(STD_INPUT_HANDLE);
    if (!input) {
        RaiseInputError(static_cast<int>(::GetLastError()));
    }
    return input;
}

} // namespace

struct TInputFile::TState {
    TState(THandle handle, TConversionMonitor* monitor);

    THandle handle_;
    TConversionMonitor* monitor_;
    TChunkWatch watch_;
    // Empty for a pipe, console, device or folder, which also sends Read down the cancellable
    // path.
    std::optional<TFileIdentity> regularFile_;
    TPageBuffer buffer_;
};

TInputFile::TState::TState(THandle handle, TConversionMonitor* monitor)
    : handle_(std::move(handle)), monitor_(monitor), buffer_(MakePageBuffer(kBufferSize)) {
    const auto disk = DiskFileOf(handle_.Get());
    if (disk && !disk->Folder) {
        regularFile_ = disk->Identity;
        if (monitor_ != nullptr && disk->Size > 0) {
            monitor_->SetTotal(disk->Size);
        }
    }
}

TInputFile::TInputFile(const std::string& name, TConversionMonitor* monitor)
    : TInputFile(std::make_unique<TState>(OpenForReading(name), monitor)) {}

TInputFile TInputFile::StandardInput(TConversionMonitor* monitor) {
    return TInputFile(std::make_unique<TState>(StandardInputForReading(), monitor));
}

TInputFile::TInputFile(std::unique_ptr<TState> state) : state_(std::move(state)) {}

// Defaulted here because the unique_ptr needs the complete TState to delete it.
TInputFile::~TInputFile() = default;

const std::optional<TFileIdentity>& TInputFile::RegularFile() const {
    return state_->regularFile_;
}

// The view points into the buffer that the next call overwrites, so it must be used or copied
// before then. The end of a file and a pipe without writers both come out as an empty view.
std::string_view TInputFile::Read() {
    TState& state = *state_;
    if (state.monitor_ != nullptr) {
        // Disk reads are not interrupted, so for them a cancel takes effect here, between chunks.
        state.monitor_->CheckCancelled();
    }
    DWORD got = 0;
    const auto read = [&state, &got] {
        return ::ReadFile(state.handle_.Get(), state.buffer_.get(), kBufferSize, &got, nullptr) !=
               FALSE;
    };
    // Only what is not a disk file can keep a read waiting.
    if (!(state.regularFile_ ? read()
                             : CallCancellably(state.monitor_, TWaitingFor::InputWriter, read))) {
        // A pipe whose writers have all gone has ended, as on POSIX.
        if (const DWORD failure = ::GetLastError(); failure != ERROR_BROKEN_PIPE) {
            RaiseInputError(static_cast<int>(failure));
        }
    }
    // The end of the input is not announced to the watch.
    if (state.watch_ && got > 0) {
        state.watch_({state.buffer_.get(), got});
    }
    if (state.monitor_ != nullptr) {
        state.monitor_->AddRead(got);
    }
    return {state.buffer_.get(), got};
}

void TInputFile::WatchChunks(TChunkWatch watch) {
    state_->watch_ = std::move(watch);
}

void TInputFile::Close() {
    // A second call does nothing, as the handle is then empty and its Close gives 0.
    if (const DWORD failure = state_->handle_.Close()) {
        RaiseInputError(static_cast<int>(failure));
    }
}

} // namespace kestrand
