#pragma once

#include "transcription/output.h"
#include "transcription/windows/temporary_file.h"

#include <memory>
#include <string>

namespace kestrand {

// A file that is replaced as a whole: the new contents go to a temporary beside it, which on
// Commit is flushed, given the look of the file it replaces, and renamed over the file's path.
// Until then an earlier output stays as it was; if the output is dropped first, or the
// process ends, the temporary goes.
class TReplacedOutput final : public TOutput {
public:
    // `name` as typed, for failure texts; `path` its full path; `existing`, the file there.
    struct TExisting {
        TFileIdentity Identity;
        TFileLook Look;
    };
    TReplacedOutput(std::string name, std::wstring path, std::unique_ptr<TTemporaryFile> temporary,
                    std::optional<TExisting> existing);

    std::optional<TFileIdentity> Existing() const override;
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    std::string name_;
    std::wstring path_;
    std::unique_ptr<TTemporaryFile> temporary_;
    std::optional<TExisting> existing_;
};

} // namespace kestrand
