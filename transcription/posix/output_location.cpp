/*
 * Resolves an output name by working through a queue of its components, each looked up from a
 * folder held open. A turn of the loop in LocateOutput takes the front component without following
 * links: a folder becomes the next place to look from, and a link puts its own components at the
 * front of the queue. The walk ends at a last component that is no link or is one of /proc's. The
 * result's Folder and FolderStatus double as the walk's state.
 */
#include "transcription/posix/output_location.h"

#include "transcription/file_error.h"
#include "transcription/path_names.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/statfs.h>
#include <unistd.h>

namespace kestrand {

namespace {

constexpr int kMaxLinks = 40; // as the kernel's own limit

// ".." is kept for the walk to resolve: "/a//./b/../c" gives a, b, "..", c.
std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> components;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (!component.empty() && component != ".") {
            components.emplace_back(component);
        }
        // npos + 1 wraps round to 0, so without the test the last component would be taken again
        // for ever.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return components;
}

// Whether a path's text alone makes it a folder: it ends in "/", "." or "..".
bool NamesAFolder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

// O_PATH needs no read permission on the folder, and O_NOFOLLOW refuses a link put in its place
// after the walk looked at it.
TFileDescriptor OpenFolder(int at, const char* name) {
    return OpenAt(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW);
}

TFileDescriptor OpenStart(std::string_view path) {
    return OpenFolder(AT_FDCWD, path.starts_with('/') ? "/" : ".");
}

// Linux's protected_symlinks and protected_regular rule for shared sticky folders.
bool MayUse(const struct stat& folder, const struct stat& entry) {
    const bool sharedSticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !sharedSticky || entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

bool OnProc(int folder) {
    struct statfs fileSystem;
    return ::fstatfs(folder, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
}

// The link's text; nothing, with errno set, on failure.
std::optional<std::string> ReadLink(int folder, const std::string& name, off_t size) {
    // One spare byte tells a whole text from a cut one: for a size of 5 the buffer holds 6, and a
    // length of 6 is refused. A link that reports size 0 gets PATH_MAX.
    std::string target(size > 0 ? static_cast<std::size_t>(size) + 1 : PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0) {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(length) == target.size()) {
        errno = ENAMETOOLONG; // the link grew since it was looked at
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

} // namespace

TOutputLocation LocateOutput(const std::string& name) {
    const auto refuse = [&name](int errnum) { RaiseCannotCreate(name, errnum); };
    if (!IsPathName(name)) {
        refuse(EINVAL);
    }
    TOutputLocation location;
    location.Folder = OpenStart(name);
    if (!location.Folder) {
        refuse(errno);
    }
    std::deque<std::string> pending = Components(name);
    // A trailing slash or "." asks for a folder, which is never an output.
    if (NamesAFolder(name)) {
        refuse(EISDIR);
    }
    TFileDescriptor& folder = location.Folder;
    struct stat& folderStatus = location.FolderStatus;
    // The queue is not empty at the top of a turn: the name or link target that supplies the last
    // component has passed NamesAFolder, so it ends in a real name.
    for (int links = 0;;) {
        const std::string component = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        // Taken afresh each turn, so that FolderStatus describes the folder that MayUse judges and
        // the caller receives.
        if (::fstat(folder.Get(), &folderStatus) != 0) {
            refuse(errno);
        }
        if (component == "..") {
            // Opened from the folder reached, not cut from the text: where link leads to /a/b,
            // "link/../x" means /a/x.
            folder = OpenFolder(folder.Get(), "..");
            if (!folder) {
                refuse(errno);
            }
            continue;
        }
        struct stat entry;
        if (::fstatat(folder.Get(), component.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only the last component may be missing; it then names a new file, also at the end of
            // a dangling link.
            if (errno != ENOENT || !last) {
                refuse(errno);
            }
            location.Leaf = component;
            return location;
        }
        if (S_ISLNK(entry.st_mode)) {
            // Counted over the whole walk: the fortieth link is followed, the forty-first refused.
            if (++links > kMaxLinks) {
                refuse(ELOOP);
            }
            if (OnProc(folder.Get())) {
                if (last) {
                    location.Leaf = component;
                    location.ByKernel = true;
                    return location;
                }
                // The kernel follows this link, such as "self" in /proc/self/fd/1, so O_NOFOLLOW
                // is left out.
                folder = OpenAt(folder.Get(), component.c_str(), O_PATH | O_DIRECTORY);
                if (!folder) {
                    refuse(errno);
                }
                continue;
            }
            if (!MayUse(folderStatus, entry)) {
                refuse(EACCES);
            }
            const auto target = ReadLink(folder.Get(), component, entry.st_size);
            if (!target) {
                refuse(errno);
            }
            if (target->starts_with('/')) {
                folder = OpenStart(*target);
                if (!folder) {
                    refuse(errno);
                }
            }
            const auto followed = Components(*target);
            // A link to "/", "dir/." or "dir/" leads to a folder when it is the last step.
            if (last && NamesAFolder(*target)) {
                refuse(EISDIR);
            }
            // With c still to come, a link to a/b leaves a, b, c.
            pending.insert(pending.begin(), followed.begin(), followed.end());
            continue;
        }
        if (last) {
            if (S_ISDIR(entry.st_mode)) {
                refuse(EISDIR);
            }
            if (!MayUse(folderStatus, entry)) {
                refuse(EACCES);
            }
            location.Leaf = component;
            location.Existing = entry;
            return location;
        }
        if (!S_ISDIR(entry.st_mode)) {
            refuse(ENOTDIR);
        }
        folder = OpenFolder(folder.Get(), component.c_str());
        if (!folder) {
            refuse(errno);
        }
    }
}

// The attribute bits count only where the mask says the file system reports them; a failed statx
// is taken as no.
bool KeepsItsNames(int folder) {
    struct statx status;
    constexpr auto kFixed = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    return ::statx(folder, "", AT_EMPTY_PATH, 0, &status) == 0 &&
           (status.stx_attributes & status.stx_attributes_mask & kFixed) != 0;
}

void SyncFolder(int folder) {
    // fsync refuses an O_PATH descriptor, so the folder is opened again for reading.
    if (const TFileDescriptor synced = OpenAt(folder, ".", O_RDONLY | O_DIRECTORY)) {
        ::fsync(synced.Get());
    }
}

} // namespace kestrand
