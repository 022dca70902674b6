#pragma once

namespace kestrand {

// How a new output's contents are held until they are put in place, on POSIX. Windows has one
// kind: a hidden file the system deletes with its last handle, so that nothing is left
// behind however the process ends.
enum class TTemporaryKind {
    // O_TMPFILE (Linux): has no name until it is put in place, so even SIGKILL leaves nothing
    // behind. Falls back to Named where the file system does not support it.
    Anonymous,
    // A hidden, uniquely named file, created exclusively; removed when its owner lets it go
    // and, once the termination signals are taken, by any of them.
    Named,
};

} // namespace kestrand
