#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace kestrand {

// What people see of a file besides its contents: owner, group, permission bits (set-id and
// sticky bits included), extended attributes, the ACL and the inode flags a user may set
// (chattr's d, A, S, C, c, m, s, u, t). A replacement carries them over.
class TFileLook {
public:
    // The look `open(O_CREAT, 0666)` would give a new file in the folder open as `folder`:
    // the folder's default ACL where it has one, else 0666 less the umask. Where either
    // cannot be learnt, never more open than 0600.
    static TFileLook ForNewFile(int folder);

    // Gives `replacement` (a file of ours, mode 0600) the owner, group, flags and extended
    // attributes of `existing`, described by `status`. The ACL and the permission bits wait
    // for Finish, so the replacement stays readable by its owner alone while it is written.
    // Nothing, with errno set, when the replacement cannot be made to look the same (set-id
    // bits it could not keep among them): then the existing file must be written in place.
    static std::optional<TFileLook> TakeOver(int existing, const struct stat& status,
                                             int replacement);

    // Gives `replacement` the ACL and permission bits, after its owner (for a privileged
    // caller changing the owner would clear set-id bits). False with errno on failure.
    bool Finish(int replacement) const;

private:
    mode_t mode_ = 0;
    std::string accessAcl_; // the raw system.posix_acl_access value; empty when none
};

// Whether the caller can give a file described by `status` its set-id bits again after
// writing it, which clears them: always for a privileged caller, else only for the file's
// owner, and for the set-group-id bit only as a member of the file's group.
bool MayKeepSetIdBits(const struct stat& status);

// The same for the file capabilities of the file open as `fd`, which writing removes too:
// only a privileged caller may set them again.
bool MayKeepCapabilities(int fd);
// The file's capabilities (its raw security.capability value); empty when it has none.
std::string CapabilitiesOf(int fd);
// Gives them back; true when there are none to give. False with errno on failure.
bool GiveCapabilities(int fd, const std::string& capabilities);

} // namespace kestrand
