#pragma once

namespace kestrand {

// Blocks, for the whole process, every signal whose default action ends it and that it may
// catch (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, SIGXFSZ, the
// real-time signals…), and takes them on a thread of its own: such a signal removes the
// named temporary files still in use, waits until an overwrite in place is whole, and then
// ends the process as it would have ended without us. A signal the process was started
// ignoring (nohup) stays ignored; one that already has a handler keeps it. Call first thing
// in main, before any other thread starts, so that every thread inherits the blocked set.
void TakeTerminationSignals();

// A write to a pipe without a reader or past the file size limit raises SIGPIPE or SIGXFSZ
// for the writing thread, which stays pending while the write fails with EPIPE or EFBIG.
// Once the failure has been cleaned up, this ends the process by such a pending signal, as
// it would have ended at the write; without one it returns.
void EndByPendingSignal();

} // namespace kestrand
