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
// byte-identical. While it is overwritten, the new contents are also kept whole beside it, as
// NAME.kestrand-new, so that a failure midway (or SIGKILL, which nothing can hold) loses
// nothing; that copy goes once the file is synced. It is left out where the folder takes no
// name that could be removed again (append-only or immutable, or not ours to write).
class TInPlaceOutput final : public TOutput {
public:
    // Copies the first `size` bytes of `spool` over `target`; false, with errno set, on
    // failure. Tests put one in its place that fails midway.
    using TOverwrite = bool (*)(int spool, int target, off_t size);

    // `target` is the file open for writing, `leaf` its name in `folder`, `status` what it was
    // when opened; the copy kept beside it is a temporary of `kind` until it is complete. A
    // wait for another run's lock shows on `monitor` and ends with its cancel. Raises "Cannot
    // create file NAME" when no spool can be made.
    TInPlaceOutput(const std::string& name, TFileDescriptor folder, std::string leaf,
                   TFileDescriptor target, const struct stat& status, TTemporaryKind kind,
                   TConversionMonitor* monitor, TOverwrite overwrite = Overwrite);

    static bool Overwrite(int spool, int target, off_t size);

    std::optional<TFileIdentity> Existing() const override {
        return TFileIdentity{status_.st_dev, status_.st_ino};
    }
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    int GiveBackPrivileges();
    void KeepNewContents(off_t size);
    std::string KeptName() const;

    std::string name_;
    TFileDescriptor folder_;
    std::string leaf_;
    TFileDescriptor target_;
    struct stat status_;
    TTemporaryKind kind_;
    TConversionMonitor* monitor_;
    TOverwrite overwrite_;
    std::string kept_;         // the kept copy's name in the folder, empty when there is none
    std::string capabilities_; // the file's security.capability, empty when none
    std::unique_ptr<TTemporaryFile> spool_;
};

} // namespace kestrand
