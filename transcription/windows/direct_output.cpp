/*
 * Sends bytes straight to an open handle, so what was written before a failure has already gone
 * out. The constructor asks once whether the handle is a disk file, and that answer decides how
 * each later write waits.
 */
#include "transcription/windows/direct_output.h"

#include "transcription/file_error.h"
#include "transcription/windows/cancel_on_wake.h"
#include "transcription/windows/file_information.h"

#include <utility>

namespace kestrand {

TDirectOutput::TDirectOutput(THandle handle, TConversionMonitor* monitor)
    : handle_(std::move(handle)), monitor_(monitor) {
    if (const auto disk = DiskFileOf(handle_.Get())) {
        identity_ = disk->Identity;
    }
}

void TDirectOutput::Write(std::string_view bytes) {
    const auto write = [this, bytes] { return WriteAll(handle_.Get(), bytes); };
    // Only what is not a disk file can keep a write waiting.
    if (!(identity_ ? write() : CallCancellably(monitor_, TWaitingFor::OutputReader, write))) {
        RaiseStreamWriteError(static_cast<int>(::GetLastError()));
    }
}

void TDirectOutput::Commit() {
    // Closing can fail on its own, and the destructor would drop that error.
    if (const DWORD failure = handle_.Close()) {
        RaiseStreamWriteError(static_cast<int>(failure));
    }
}

} // namespace kestrand
