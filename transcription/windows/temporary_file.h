#pragma once

#include "transcription/windows/file_look.h"
#include "transcription/windows/handle.h"

#include <memory>
#include <string>

namespace kestrand {

// A new, hidden, empty file in a folder for writing, which the system deletes once its
// handle is closed, however the process ends (a kill included), until it is put in place.
class TTemporaryFile {
public:
    // In `folder`, a full path. Nothing, with the last error set, when the folder takes no
    // new file.
    static std::unique_ptr<TTemporaryFile> Create(const std::wstring& folder);

    HANDLE Get() const { return handle_.Get(); }
    // Gives the file `look` (that of the file it replaces), or else makes it an ordinary
    // one, and renames it over `target` (a full path), replacing what is there. False, with
    // the last error set, on failure: the file then still goes.
    bool PutInPlace(const std::wstring& target, const TFileLook* look);

private:
    explicit TTemporaryFile(THandle handle) : handle_(std::move(handle)) {}

    THandle handle_;
};

} // namespace kestrand
