#pragma once

#include "transcription/conversion_monitor.h"
#include "transcription/output.h"
#include "transcription/windows/handle.h"

namespace kestrand {

// An output written as it comes: a console, a pipe, a device (NUL), or standard output
// whatever it leads to. A write that waits for a reader ends when the monitor is cancelled.
class TDirectOutput final : public TOutput {
public:
    TDirectOutput(THandle handle, TConversionMonitor* monitor);

    std::optional<TFileIdentity> Existing() const override { return identity_; }
    void Write(std::string_view bytes) override;
    void Commit() override;

private:
    THandle handle_;
    TConversionMonitor* monitor_;
    std::optional<TFileIdentity> identity_;
};

} // namespace kestrand
