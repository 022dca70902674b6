#pragma once

#include "transcription/file_descriptor.h"
#include "transcription/temporary_kind.h"

#include <cstddef>
#include <memory>
#include <string>

namespace kestrand {

// A new, empty file for reading and writing in a folder, readable by its owner alone (mode
// 0600) until someone changes that. Its name, if it has one, is short and fixed in length,
// so it fits beside any name the folder takes.
class TTemporaryFile {
public:
    // In the folder open as `folder`, which must stay open as long as the file is named.
    // Nothing, with errno set, when the folder takes no new file.
    static std::unique_ptr<TTemporaryFile> Create(int folder, TTemporaryKind kind);

    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    // Removes the file's name unless it was put in place.
    ~TTemporaryFile();

    int Fd() const { return fd_.Get(); }
    // Names the file if it has no name yet and renames it over `leaf` in its folder. False,
    // with errno set, on failure.
    bool RenameOver(const std::string& leaf);
    // Gives the file the name `leaf` in its folder, where nothing may have it yet, and lets it
    // go: its own temporary name, if any, is removed. False, with errno set, on failure.
    bool LinkAs(const std::string& leaf);
    // Leaves the file without any name, reachable through its descriptor alone.
    void DropName();

private:
    TTemporaryFile(TFileDescriptor fd, int folder) : fd_(std::move(fd)), folder_(folder) {}
    bool Name();
    bool Link(const std::string& leaf);
    void Forget();

    TFileDescriptor fd_;
    int folder_;
    std::string name_;        // empty while the file has no name of ours
    std::size_t removal_ = 0; // its entry in the removal list while it has a name of ours
};

} // namespace kestrand
