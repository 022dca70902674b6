#pragma once

#include "transcription/byte_sink.h"
#include "transcription/file_attributes.h"
#include "transcription/file_descriptor.h"
#include "transcription/temporary_file.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrand {

// The output of a conversion. Its name is looked up once, when it is opened (see
// LocateOutput), so "Cannot create file" comes before the input is read; nothing renamed in
// the path afterwards can redirect the output. Then, as careful editors do:
//
// - A new file, or an existing one whose replacement can look the same (one link, owner,
//   group, extended attributes and ACL carried over, a folder that lets us rename over it),
//   is written to a temporary file beside it, readable by its owner alone, which is given
//   the file's permission bits, synced and renamed over it on Commit; the folder is synced
//   after. Until then an earlier output stays as it was; on failure the temporary is gone.
// - Any other existing file is written in place: the new contents are spooled to the
//   temporary folder first; on Commit, under an exclusive lock on the output, their space
//   is reserved before the first byte is overwritten, then the file is overwritten, cut to
//   the new length and synced. A failure before the overwrite leaves it byte-identical.
// - Outputs that are not regular files (devices, FIFOs) and standard output are written
//   directly; what /dev/stdout or /dev/fd/N leads to is added to, as the caller's stream
//   would be.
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
    ~TOutputFile() = default;

    // The file that was there when the output was opened, if any; standard output's file.
    const std::optional<TFileIdentity>& Existing() const { return existing_; }
    // How many bytes the output pipe holds; 0 when the output is not a pipe.
    std::size_t PipeCapacity() const { return pipeCapacity_; }

    void Write(std::string_view bytes) override;
    void Commit();

private:
    enum class TMode { Direct, Replace, InPlace };

    TOutputFile(std::string name, TFileDescriptor direct);
    void OpenExisting(bool byKernel, const struct stat& folderStatus, TTemporaryKind temporaryKind);
    int WriteFd() const;
    void CommitReplacement();
    void CommitInPlace();

    std::string name_; // as typed, for failure texts
    TMode mode_;
    TFileDescriptor folder_; // the output's folder
    std::string leaf_;       // the output's name in it
    // Direct: where Write goes; InPlace: the file that Commit overwrites.
    TFileDescriptor target_;
    // Replace: the new file; InPlace: the spool. Declared after folder_, which it uses.
    std::unique_ptr<TTemporaryFile> temporary_;
    std::optional<TFileLook> look_; // Replace: what the new file is given on Commit
    std::optional<TFileIdentity> existing_;
    std::size_t pipeCapacity_ = 0;
};

} // namespace kestrand
