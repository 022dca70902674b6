#pragma once

#include "transcription/output.h"

namespace kestrand {

// An output written as it comes: a device, a FIFO, standard output, or a file the caller
// opened (/dev/fd/N). A pipe is enlarged first, so that its reader and we take fewer turns.
class TDirectOutput final : public TOutput {
public:
    explicit TDirectOutput(TFileDescriptor fd);

    std::optional<TFileIdentity> Existing() const override { return identity_; }
    std::size_t PipeCapacity() const override { return pipeCapacity_; }
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    TFileDescriptor fd_;
    std::optional<TFileIdentity> identity_;
    std::size_t pipeCapacity_ = 0;
};

} // namespace kestrand
