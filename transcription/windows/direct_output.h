#pragma once

#include "transcription/output.h"
#include "transcription/windows/handle.h"

namespace kestrand {

// An output written as it comes: a console, a pipe, a device (NUL), or standard output
// whatever it leads to.
class TDirectOutput final : public TOutput {
public:
    explicit TDirectOutput(THandle handle);

    std::optional<TFileIdentity> Existing() const override { return identity_; }
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    THandle handle_;
    std::optional<TFileIdentity> identity_;
};

} // namespace kestrand
