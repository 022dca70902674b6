#pragma once

#include "transcription/file_descriptor.h"

namespace kestrand {

// Blocks, for the whole process, every signal whose default action ends it and that it may
// catch (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, SIGXFSZ, the
// real-time signals…), and takes them on a thread of its own: such a signal removes the
// named temporary files still in use, waits until an overwrite in place is whole, and then
// ends the process as it would have ended without us. A signal the process was started
// ignoring (nohup) stays ignored; one that already has a handler keeps it. Call first thing
// in main, before any other thread starts, so that every thread inherits the blocked set.
void TakeTerminationSignals();

// For a program with an event loop, which stops what it does itself: from now on, the first
// such signal is handed over instead, as one byte (its number) to read from the returned
// descriptor; the program then stops its conversion, which removes its own temporary file,
// and calls EndByTakenSignal. A second signal ends the process at once, as above. Raises
// std::system_error when no pipe is to be had. Call once, after TakeTerminationSignals.
TFileDescriptor HandFirstSignalOver();

// Ends the process by `signal`, as a taken signal does: once no step holds it back, with the
// named temporary files removed.
[[noreturn]] void EndByTakenSignal(int signal);

// A write to a pipe without a reader or past the file size limit raises SIGPIPE or SIGXFSZ
// for the writing thread, which stays pending while the write fails with EPIPE or EFBIG.
// Once the failure has been cleaned up, this ends the process by such a pending signal, as
// it would have ended at the write; without one it returns.
void EndByPendingSignal();

} // namespace kestrand
