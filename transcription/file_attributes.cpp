/*
 * Carries a file's owner, permissions and extended attributes over to its replacement, or derives
 * a new file's mode from the umask. Either way the result is a look that Finish applies to a
 * descriptor. TakeOver sets the owner and copies most attributes at once, but only remembers the
 * mode and the access ACL, because a later change of owner or a write can clear set-user-ID bits.
 * A failed step gives nullopt or false and leaves earlier changes in place.
 */
#include "transcription/file_attributes.h"

#include "transcription/file_descriptor.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace kestrand {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";

// The process's umask, read without changing it (Linux 4.7 and later show it near the top of
// /proc/self/status); with no /proc, the usual 022.
mode_t CurrentUmask() {
    // The newline ties the label to the start of a line. From "Umask:\t0022" the octal digits give
    // 022, and a new file then gets 0666 & ~022 = 0644.
    constexpr std::string_view kLabel = "\nUmask:";
    const TFileDescriptor status = OpenAt(AT_FDCWD, "/proc/self/status", O_RDONLY);
    std::array<char, 4096> text;
    const ssize_t got = status ? ReadSome(status.Get(), text.data(), text.size()) : -1;
    const std::string_view head(text.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::size_t at = head.find(kLabel);
    if (at == std::string_view::npos) {
        return 022;
    }
    const std::size_t digits = head.find_first_not_of(" \t", at + kLabel.size());
    unsigned mask = 022;
    if (digits != std::string_view::npos) {
        std::from_chars(head.data() + digits, head.data() + head.size(), mask, 8);
    }
    return static_cast<mode_t>(mask);
}

// Calls `query(buffer, size)` (an flistxattr or fgetxattr) until its answer fits.
template <typename Query> bool QueryAll(std::vector<char>& buffer, Query query) {
    // The first call, with no buffer, only asks for the size; the value may grow before the
    // second, which then fails with ERANGE and starts the round again.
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

} // namespace

TFileLook TFileLook::ForNewFile() {
    TFileLook look;
    look.mode_ = 0666 & ~CurrentUmask();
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
    // Skipped when owner and group already match, since an unprivileged process may be refused the
    // change.
    if ((own.st_uid != status.st_uid || own.st_gid != status.st_gid) &&
        ::fchown(replacement, status.st_uid, status.st_gid) != 0) {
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
    // The names lie end to end, each closed by a null: for "user.a" and "user.b", `at` goes 0, 7,
    // 14 and stops.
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
    if (!accessAcl_.empty() &&
        ::fsetxattr(replacement, kAccessAcl, accessAcl_.data(), accessAcl_.size(), 0) != 0) {
        return false;
    }
    // The mode comes last because setting an access ACL rewrites the permission bits.
    return ::fchmod(replacement, mode_) == 0;
}

} // namespace kestrand
