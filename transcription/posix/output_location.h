#pragma once

#include "transcription/file_descriptor.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace kestrand {

// Where an output name leads, looked up once, one component at a time, with every folder
// held open: whatever is renamed or swapped in the path afterwards, the output stays in the
// folder found here. Symlinks are followed by the program itself, under the rule that Linux
// applies when fs.protected_symlinks and fs.protected_regular are on, so that it holds
// whatever the machine's setting: in a sticky, world-writable folder only a link or an
// existing file that belongs to the caller or to the folder's owner is followed or written.
struct TOutputLocation {
    TFileDescriptor Folder; // an O_PATH descriptor of the folder that holds the output
    struct stat FolderStatus;
    std::string Leaf; // the output's name in the folder; never a symlink but for ByKernel
    // What Leaf names now, if anything. Left empty when ByKernel.
    std::optional<struct stat> Existing;
    // Leaf is one of /proc's links to an open file (what /dev/stdout and /dev/fd/N lead to),
    // which names no path: only the kernel can follow it, and it is written in place.
    bool ByKernel = false;
};

// Raises "Cannot create file NAME", with the reason, when the name leads nowhere a file can
// be written: a missing folder, a folder as the output, a link loop, or a link or file the
// rule above refuses.
TOutputLocation LocateOutput(const std::string& name);

// Whether the folder open as `folder` is append-only or immutable: it takes no rename and no
// removal, not even root's, so nothing linked into it could be taken away again.
bool KeepsItsNames(int folder);

// Makes the names put into the folder open as `folder` durable, where that can be done: a
// folder we may not read, or a file system that cannot sync folders, is no failure, since
// the names are in place either way.
void SyncFolder(int folder);

} // namespace kestrand
