/*
 * Judges names with stat, which follows links, so a dangling link counts as missing.
 */
#include "transcription/path_names.h"

#include "transcription/conversion_request.h"

#include <cerrno>
#include <sys/stat.h>

namespace kestrand {

bool FileExists(const std::string& name) {
    struct stat status;
    return !name.empty() && IsPathName(name) && ::stat(name.c_str(), &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

// Returns 0 when the name leads to something other than a folder, else the errno that explains the
// refusal.
int MissingInputReason(const std::string& name) {
    struct stat status;
    if (name.empty() || !IsPathName(name)) {
        return name.empty() ? ENOENT : EINVAL;
    }
    if (::stat(name.c_str(), &status) != 0) {
        return errno;
    }
    return S_ISDIR(status.st_mode) ? EISDIR : 0;
}

// Device and inode together identify a file, so hard links match too; a missing file matches
// nothing.
bool SameExistingFile(const std::string& first, const std::string& second) {
    struct stat a;
    struct stat b;
    return IsPathName(first) && IsPathName(second) && ::stat(first.c_str(), &a) == 0 &&
           ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace kestrand
