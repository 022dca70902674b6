/*
 * Collects the output in a temporary file and puts it under the final name in Commit, whose steps
 * depend on their order.
 */
#include "transcription/posix/replaced_output.h"

#include "transcription/file_error.h"
#include "transcription/posix/output_location.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace kestrand {

TReplacedOutput::TReplacedOutput(std::string name, TFileDescriptor folder, std::string leaf,
                                 std::unique_ptr<TTemporaryFile> temporary, TFileLook look,
                                 std::optional<TFileIdentity> existing)
    : name_(std::move(name)), folder_(std::move(folder)), leaf_(std::move(leaf)),
      temporary_(std::move(temporary)), look_(std::move(look)), existing_(existing) {}

void TReplacedOutput::Write(std::string_view bytes) {
    if (!WriteAll(temporary_->Fd(), bytes.data(), bytes.size())) {
        RaiseStreamWriteError(errno);
    }
}

void TReplacedOutput::Commit() {
    const int fd = temporary_->Fd();
    // Comes after the last write, since writing clears set-id bits, and before fsync, so that both
    // are synced together.
    if (!look_.Finish(fd)) {
        RaiseCannotCreate(name_, errno);
    }
    // Synced before the rename, or a crash could leave the name on incomplete contents.
    if (::fsync(fd) != 0) {
        RaiseStreamWriteError(errno);
    }
    if (!temporary_->RenameOver(leaf_)) {
        RaiseCannotCreate(name_, errno);
    }
    // Write and Commit use temporary_ unchecked, so neither may be called after this.
    temporary_.reset();
    SyncFolder(folder_.Get());
}

} // namespace kestrand
