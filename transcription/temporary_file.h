#pragma once

#include <optional>
#include <string>

namespace kestrand {

enum class TTemporaryKind {
    // O_TMPFILE: has no name until it is linked, so a crash leaves nothing behind. Falls back
    // to Named where the file system does not support it.
    Anonymous,
    // A hidden, uniquely named file, created exclusively; its owner removes it on failure.
    Named,
};

struct TTemporaryFile {
    int Fd;
    std::string Name; // empty while anonymous
};

// A new, empty, writable file in `folder`, named after `baseName` when it needs a name. On
// failure returns nothing and leaves errno set.
std::optional<TTemporaryFile> CreateTemporary(const std::string& folder,
                                              const std::string& baseName, TTemporaryKind kind);

// Gives an anonymous temporary a unique hidden name in `folder`, so it can be renamed into
// place. On failure returns nothing and leaves errno set.
std::optional<std::string> LinkTemporary(int fd, const std::string& folder,
                                         const std::string& baseName);

} // namespace kestrand
