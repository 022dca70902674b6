#include "transcription/posix/file_attributes.h"

#include "transcription/file_descriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kestrand {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";
constexpr char kCapabilities[] = "security.capability";
constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kSetIdBits = S_ISUID | S_ISGID;

// The process's umask, read without changing it (Linux 4.7 and later show it near the top of
// /proc/self/status); nothing where /proc cannot tell.
std::optional<mode_t> CurrentUmask() {
    constexpr std::string_view kLabel = "\nUmask:";
    const TFileDescriptor status = OpenAt(AT_FDCWD, "/proc/self/status", O_RDONLY);
    std::array<char, 4096> text;
    const ssize_t got = status ? ReadSome(status.Get(), text.data(), text.size()) : -1;
    const std::string_view head(text.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::size_t at = head.find(kLabel);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t digits = head.find_first_not_of(" \t", at + kLabel.size());
    unsigned mask = 0;
    if (digits == std::string_view::npos ||
        std::from_chars(head.data() + digits, head.data() + head.size(), mask, 8).ec !=
            std::errc()) {
        return std::nullopt;
    }
    return static_cast<mode_t>(mask & 0777);
}

// Calls `query(buffer, size)` (an flistxattr or fgetxattr) until its answer fits.
template <typename Query> bool QueryAll(std::vector<char>& buffer, Query query) {
    for (;;) {
        const ssize_t needed = query(nullptr, 0);
        if (needed < 0) {
            return false;
        }
        buffer.resize(static_cast<std::size_t>(needed));
        const ssize_t got = query(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) { // ERANGE: it grew in between
            return false;
        }
    }
}

// The folder's default ACL: empty when it has none; nothing when that cannot be learnt. The
// folder is open as O_PATH, which takes no attribute calls: its /proc link does, or, without
// /proc, the folder opened for reading.
std::optional<std::string> DefaultAcl(int folder) {
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    std::vector<char> value;
    if (QueryAll(value, [&self](char* buffer, std::size_t size) {
            return ::getxattr(self.c_str(), kDefaultAcl, buffer, size);
        })) {
        return std::string(value.begin(), value.end());
    }
    if (errno == ENOENT) {
        const TFileDescriptor readable = OpenAt(folder, ".", O_RDONLY | O_DIRECTORY);
        if (readable && QueryAll(value, [fd = readable.Get()](char* buffer, std::size_t size) {
                return ::fgetxattr(fd, kDefaultAcl, buffer, size);
            })) {
            return std::string(value.begin(), value.end());
        }
    }
    if (errno == ENODATA || errno == ENOTSUP) {
        return std::string();
    }
    return std::nullopt;
}

// The access ACL a new file gets from a default ACL when it is created with mode 0666, as the
// kernel makes it: the owner's, the mask's (the group's where there is no mask) and the
// others' entries lose their execute right. `mode` receives the matching permission bits.
// The value is a version word and then entries of a 16-bit tag, 16-bit rights and a 32-bit
// id, all little-endian.
std::string AclOfNewFile(std::string acl, mode_t& mode) {
    constexpr std::size_t kHeader = 4;
    constexpr std::size_t kEntry = 8;
    constexpr unsigned kOwner = 0x01;
    constexpr unsigned kGroup = 0x04;
    constexpr unsigned kMask = 0x10;
    constexpr unsigned kOthers = 0x20;
    const auto tagAt = [&acl](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(acl[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
    };
    bool hasMask = false;
    for (std::size_t at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        hasMask = hasMask || tagAt(at) == kMask;
    }
    mode = 0;
    for (std::size_t at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        const unsigned tag = tagAt(at);
        int shift = 0;
        if (tag == kOwner) {
            shift = 6;
        } else if (tag == (hasMask ? kMask : kGroup)) {
            shift = 3;
        } else if (tag != kOthers) {
            continue; // named users and groups keep their rights; the mask limits them
        }
        const auto rights = static_cast<mode_t>(acl[at + 2] & 06);
        acl[at + 2] = static_cast<char>(rights);
        mode |= rights << shift;
    }
    return acl;
}

// The inode flags a user may set and a new file can be given before it has contents.
constexpr int kCarriedFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_NOCOW_FL |
                              FS_COMPR_FL | FS_NOCOMP_FL | FS_SECRM_FL | FS_UNRM_FL | FS_NOTAIL_FL;

bool CarryFlags(int existing, int replacement) {
    int flags = 0;
    if (::ioctl(existing, FS_IOC_GETFLAGS, &flags) != 0) {
        return errno == ENOTTY || errno == ENOTSUP; // a file system without flags has none
    }
    flags &= kCarriedFlags;
    if (flags == 0) {
        return true;
    }
    int replacementFlags = 0;
    if (::ioctl(replacement, FS_IOC_GETFLAGS, &replacementFlags) != 0) {
        return false;
    }
    replacementFlags |= flags;
    // A file system may take a flag it does not keep.
    if (::ioctl(replacement, FS_IOC_SETFLAGS, &replacementFlags) != 0 ||
        ::ioctl(replacement, FS_IOC_GETFLAGS, &replacementFlags) != 0) {
        return false;
    }
    if ((replacementFlags & flags) != flags) {
        errno = EOPNOTSUPP;
        return false;
    }
    return true;
}

bool InGroup(gid_t group) {
    if (::getegid() == group) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    const int got = ::getgroups(count, groups.data());
    return got > 0 &&
           std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

} // namespace

bool MayKeepCapabilities(int fd) {
    return ::geteuid() == 0 || ::fgetxattr(fd, kCapabilities, nullptr, 0) < 0;
}

bool MayKeepSetIdBits(const struct stat& status) {
    const mode_t setId = status.st_mode & kSetIdBits;
    return setId == 0 || ::geteuid() == 0 ||
           (status.st_uid == ::geteuid() && ((setId & S_ISGID) == 0 || InGroup(status.st_gid)));
}

TFileLook TFileLook::ForNewFile(int folder) {
    TFileLook look;
    look.mode_ = kOwnerOnly;
    if (const std::optional<std::string> acl = DefaultAcl(folder); acl && !acl->empty()) {
        look.accessAcl_ = AclOfNewFile(*acl, look.mode_);
    } else if (acl) {
        if (const std::optional<mode_t> umask = CurrentUmask()) {
            look.mode_ = 0666 & ~*umask;
        }
    }
    return look;
}

std::optional<TFileLook> TFileLook::TakeOver(int existing, const struct stat& status,
                                             int replacement) {
    TFileLook look;
    look.mode_ = status.st_mode & 07777;
    struct stat own;
    if (::fstat(replacement, &own) != 0) {
        return std::nullopt;
    }
    if ((own.st_uid != status.st_uid || own.st_gid != status.st_gid) &&
        ::fchown(replacement, status.st_uid, status.st_gid) != 0) {
        return std::nullopt;
    }
    // Owning the replacement is not enough for its set-group-id bit: the kernel drops it for
    // a caller outside the file's group.
    if (struct stat given; !MayKeepSetIdBits(status) ||
                           ::fchmod(replacement, kOwnerOnly | (look.mode_ & kSetIdBits)) != 0 ||
                           ::fstat(replacement, &given) != 0 ||
                           (given.st_mode & kSetIdBits) != (look.mode_ & kSetIdBits)) {
        errno = EPERM;
        return std::nullopt;
    }
    if (!CarryFlags(existing, replacement)) {
        return std::nullopt;
    }
    std::vector<char> names;
    if (!QueryAll(names, [existing](char* buffer, std::size_t size) {
            return ::flistxattr(existing, buffer, size);
        })) {
        // A file system without extended attributes has none to lose.
        return errno == ENOTSUP ? std::optional(look) : std::nullopt;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
        const char* attribute = &names[at];
        if (!QueryAll(value, [existing, attribute](char* buffer, std::size_t size) {
                return ::fgetxattr(existing, attribute, buffer, size);
            })) {
            return std::nullopt;
        }
        if (std::string_view(attribute) == kAccessAcl) {
            look.accessAcl_.assign(value.begin(), value.end());
        } else if (::fsetxattr(replacement, attribute, value.data(), value.size(), 0) != 0) {
            return std::nullopt;
        }
    }
    return look;
}

bool TFileLook::Finish(int replacement) const {
    if (accessAcl_.empty()) {
        // The temporary took the folder's default ACL, which the file it replaces may not
        // have had: left, it would open the file to whoever that ACL names.
        if (::fremovexattr(replacement, kAccessAcl) != 0 && errno != ENODATA &&
            errno != EOPNOTSUPP) {
            return false;
        }
    } else if (::fsetxattr(replacement, kAccessAcl, accessAcl_.data(), accessAcl_.size(), 0) != 0) {
        return false;
    }
    return ::fchmod(replacement, mode_) == 0;
}

std::string CapabilitiesOf(int fd) {
    std::vector<char> value;
    if (!QueryAll(value, [fd](char* buffer, std::size_t size) {
            return ::fgetxattr(fd, kCapabilities, buffer, size);
        })) {
        return {};
    }
    return {value.begin(), value.end()};
}

bool GiveCapabilities(int fd, const std::string& capabilities) {
    return capabilities.empty() ||
           ::fsetxattr(fd, kCapabilities, capabilities.data(), capabilities.size(), 0) == 0;
}

} // namespace kestrand
