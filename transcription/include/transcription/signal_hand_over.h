#pragma once

#include "transcription/file_descriptor.h"

namespace kestrand {

// For a program with an event loop (POSIX), which stops what it does itself: from now on, the
// first termination signal TakeTerminationSignals took is handed over instead, as one byte
// (its number) to read from the returned descriptor; the program then stops its conversion,
// which removes its own temporary file, and calls EndByTakenSignal. A second signal ends the
// process at once, as before. Raises std::system_error when no pipe is to be had. Call once,
// after TakeTerminationSignals.
TFileDescriptor HandFirstSignalOver();

// Ends the process by `signal`, as a taken signal does: once no step holds it back, with the
// named temporary files removed.
[[noreturn]] void EndByTakenSignal(int signal);

} // namespace kestrand
