#pragma once

#include "transcription/output.h"
#include "transcription/posix/file_attributes.h"
#include "transcription/posix/temporary_file.h"

namespace kestrand {

// A file that is replaced as a whole: the new contents go to a temporary beside it, readable
// by its owner alone, which on Commit is given the file's look, synced and renamed over the
// file's name; the folder is synced after. Until then an earlier output stays as it was; if
// the output is dropped first, the temporary goes with it.
class TReplacedOutput final : public TOutput {
public:
    // `name` as typed, for failure texts; `folder` holds the file as `leaf` (or will).
    TReplacedOutput(std::string name, TFileDescriptor folder, std::string leaf,
                    std::unique_ptr<TTemporaryFile> temporary, TFileLook look,
                    std::optional<TFileIdentity> existing);

    std::optional<TFileIdentity> Existing() const override { return existing_; }
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    std::string name_;
    TFileDescriptor folder_;
    std::string leaf_;
    // Declared after folder_, which it uses until it goes.
    std::unique_ptr<TTemporaryFile> temporary_;
    TFileLook look_;
    std::optional<TFileIdentity> existing_;
};

} // namespace kestrand
