#include "transcription/windows/direct_output.h"

#include "transcription/file_error.h"
#include "transcription/windows/file_information.h"

#include <utility>

namespace kestrand {

TDirectOutput::TDirectOutput(THandle handle) : handle_(std::move(handle)) {
    if (const auto disk = DiskFileOf(handle_.Get())) {
        identity_ = disk->Identity;
    }
}

void TDirectOutput::Write(std::string_view bytes) {
    if (!WriteAll(handle_.Get(), bytes)) {
        RaiseStreamWriteError(static_cast<int>(::GetLastError()));
    }
}

void TDirectOutput::Commit() {
    if (const DWORD failure = handle_.Close()) {
        RaiseStreamWriteError(static_cast<int>(failure));
    }
}

} // namespace kestrand
