#pragma once

#include "transcription/conversion_monitor.h"
#include "transcription/file_descriptor.h"
#include "transcription/output.h"

namespace kestrand {

// An output written as it comes: a device, a FIFO, standard output, or a file the caller
// opened (/dev/fd/N). A pipe is enlarged first, so that its reader and we take fewer turns.
//
// Where the descriptor is non-blocking (opened so for the monitor, or left so by whoever
// shares standard output with us), a full output waits for room together with the monitor,
// so a cancel reaches a reader that stops reading. A reader that leaves fails the write with
// EPIPE where SIGPIPE does not end the process first.
class TDirectOutput final : public TOutput {
public:
    TDirectOutput(TFileDescriptor fd, TConversionMonitor* monitor);

    std::optional<TFileIdentity> Existing() const override { return identity_; }
    std::size_t PipeCapacity() const override { return pipeCapacity_; }
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    TFileDescriptor fd_;
    TConversionMonitor* monitor_;
    std::optional<TFileIdentity> identity_;
    std::size_t pipeCapacity_ = 0;
};

} // namespace kestrand
