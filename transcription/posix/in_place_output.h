#pragma once

#include "transcription/conversion_monitor.h"
#include "transcription/output.h"
#include "transcription/posix/temporary_file.h"

#include <string>
#include <sys/stat.h>

namespace kestrand {

// An existing file that is rewritten in place, because replacing it would change what
// people see of it. The new contents are spooled to the temporary folder first; on Commit,
// under an exclusive lock on the file, the space they need is secured before the first byte
// is overwritten, then the file is overwritten, cut to the new length, given back the set-id
// bits and file capabilities the writing cleared (also after a failure), and synced; no
// termination signal cuts this step short. A failure before the overwrite leaves the file
// byte-identical.
class TInPlaceOutput final : public TOutput {
public:
    // `target` is the file open for writing, `status` what it was when opened; a wait for
    // another run's lock shows on `monitor` and ends with its cancel. Raises "Cannot create
    // file NAME" when no spool can be made.
    TInPlaceOutput(const std::string& name, TFileDescriptor target, const struct stat& status,
                   TConversionMonitor* monitor);

    std::optional<TFileIdentity> Existing() const override {
        return TFileIdentity{status_.st_dev, status_.st_ino};
    }
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    int GiveBackPrivileges();

    TFileDescriptor target_;
    struct stat status_;
    TConversionMonitor* monitor_;
    std::string capabilities_; // the file's security.capability, empty when none
    std::unique_ptr<TTemporaryFile> spool_;
};

} // namespace kestrand
