/*
 * Write sends bytes to a temporary file and Commit, called last, makes it the output; both pass on
 * the last Win32 error when a step fails.
 */
#include "transcription/windows/replaced_output.h"

#include "transcription/file_error.h"

#include <utility>

namespace kestrand {

TReplacedOutput::TReplacedOutput(std::string name, std::wstring path,
                                 std::unique_ptr<TTemporaryFile> temporary,
                                 std::optional<TExisting> existing)
    : name_(std::move(name)), path_(std::move(path)), temporary_(std::move(temporary)),
      existing_(std::move(existing)) {}

std::optional<TFileIdentity> TReplacedOutput::Existing() const {
    if (!existing_) {
        return std::nullopt;
    }
    return existing_->Identity;
}

void TReplacedOutput::Write(std::string_view bytes) {
    if (!WriteAll(temporary_->Get(), bytes)) {
        RaiseStreamWriteError(static_cast<int>(::GetLastError()));
    }
}

void TReplacedOutput::Commit() {
    // Flushed before the rename, so that the path does not come to name contents still unwritten.
    if (!::FlushFileBuffers(temporary_->Get())) {
        RaiseStreamWriteError(static_cast<int>(::GetLastError()));
    }
    if (!temporary_->PutInPlace(path_, existing_ ? &existing_->Look : nullptr)) {
        RaiseCannotCreate(name_, static_cast<int>(::GetLastError()));
    }
    // Ends the unshared hold on the file; a later Write or Commit would dereference null.
    temporary_.reset();
}

} // namespace kestrand
