#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace kestrand {

// What people see of a file besides its contents: owner, group, permission bits (set-id and
// sticky bits included), extended attributes and the ACL. A replacement carries them over.
class TFileLook {
public:
    // The look a new file gets from the process: 0666 less the umask, and the owner and
    // group that creating it gave it.
    static TFileLook ForNewFile();

    // Gives `replacement` (a file of ours, mode 0600) the owner, group and extended
    // attributes of `existing`, described by `status`. The ACL and the permission bits wait
    // for Finish, so the replacement stays readable by its owner alone while it is written.
    // Nothing, with errno set, when the replacement cannot be made to look the same: then
    // the existing file must be written in place instead.
    static std::optional<TFileLook> TakeOver(int existing, const struct stat& status,
                                             int replacement);

    // Gives `replacement` the ACL and permission bits, after its owner (for a privileged
    // caller changing the owner would clear set-id bits). False with errno on failure.
    bool Finish(int replacement) const;

private:
    mode_t mode_ = 0;
    std::string accessAcl_; // the raw system.posix_acl_access value; empty when none
};

} // namespace kestrand
