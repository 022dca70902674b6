#pragma once

#include "transcription/byte_sink.h"
#include "transcription/conversion_monitor.h"
#include "transcription/file_identity.h"
#include "transcription/temporary_kind.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace kestrand {

// The output of a conversion: the bytes written to it take effect on Commit, which comes
// once, after the last Write. Failures are raised as TFileError: "Cannot create file NAME"
// when the output cannot be created or put in place, "Stream write error" when writing or
// syncing fails. An output dropped without Commit leaves an earlier output as it was, unless
// it is written directly.
class TOutput : public TByteSink {
public:
    virtual ~TOutput() = default;

    // The file that was there when the output was opened, if any; standard output's file.
    virtual std::optional<TFileIdentity> Existing() const = 0;
    // How many bytes the output pipe holds; 0 when the output is not a pipe.
    virtual std::size_t PipeCapacity() const { return 0; }
    virtual void Commit() = 0;
};

// Opens the output named `name`, looked up once (see LocateOutput), so "Cannot create file"
// comes before the input is read and nothing renamed in the path afterwards can redirect it.
// Then, as careful editors do, it is one of three:
//
// - A new file, or an existing one whose replacement can look the same (one link, owner,
//   group, set-id bits, flags, extended attributes and ACL carried over, a folder that lets
//   us rename over it), is replaced: see TReplacedOutput.
// - Any other existing file is rewritten in place: see TInPlaceOutput.
// - Outputs that are not regular files (devices, FIFOs) are written directly; what
//   /dev/stdout or /dev/fd/N leads to is added to, as the caller's stream would be.
//
// New files get named temporaries of `temporaryKind`. A FIFO's open waits for a reader, as
// the shell's does, and a write to a full pipe waits for room, for as long as it takes; with
// a monitor, a cancel ends either wait (TConversionCancelled), and the monitor shows
// TWaitingFor::OutputReader meanwhile.
std::unique_ptr<TOutput> OpenOutput(const std::string& name,
                                    TTemporaryKind temporaryKind = TTemporaryKind::Anonymous,
                                    TConversionMonitor* monitor = nullptr);

// The process's standard output, written directly. It is shared with whoever started us, so
// its blocking mode is left as they set it: non-blocking, a write waits for room all the
// same, which a cancel reaches.
std::unique_ptr<TOutput> OpenStandardOutput(TConversionMonitor* monitor = nullptr);

} // namespace kestrand
