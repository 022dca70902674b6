#pragma once

#include "transcription/byte_sink.h"
#include "transcription/temporary_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace kestrand {

// The output of a conversion. Bytes are written into a temporary file beside the output, which
// replaces the output only on Commit, after an fsync: until then an earlier output stays as it
// was, and on failure the temporary is gone. A symlink is followed, so its target is replaced
// and the link stays; an existing output keeps its permission bits.
//
// Outputs that cannot be replaced are written in place: standard output and existing
// non-regular files (devices, FIFOs) directly; an existing regular file in a folder that takes
// no new file is spooled to the temporary folder and copied over on Commit.
//
// Failures are raised as TFileError: "Cannot create file NAME" when the output cannot be
// created or put in place, "Stream write error" when writing or syncing fails.
class TOutputFile final : public TByteSink {
public:
    explicit TOutputFile(const std::string& name,
                         TTemporaryKind temporaryKind = TTemporaryKind::Anonymous);
    static TOutputFile StandardOutput();

    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    ~TOutputFile();

    void Write(std::string_view bytes) override;
    void Commit();

private:
    enum class TMode { Direct, Replace, Spool };

    TOutputFile(std::string name, TMode mode, int fd, bool ownsFd);
    void OpenReplacement(TTemporaryKind temporaryKind);
    void CommitReplacement();
    void CommitSpool();

    std::string name_;   // as typed, for failure texts
    std::string target_; // the file that receives the bytes, symlinks followed
    TMode mode_;
    int fd_; // where Write goes
    bool ownsFd_;
    int targetFd_ = -1;         // Spool: the existing output, rewritten on Commit
    std::string temporaryName_; // Replace: the temporary's name once it has one
    std::optional<struct stat> existing_;
};

} // namespace kestrand
