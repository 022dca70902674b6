#pragma once

namespace kestrand {

// Takes whatever ends the process from outside and can be caught, so that it ends only once
// no step holds it back, with no temporary file left behind. Call first thing in main,
// before any other thread starts.
//
// On POSIX, blocks for the whole process every signal whose default action ends it and that
// it may catch (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, SIGXFSZ,
// the real-time signals…), and takes them on a thread of its own: such a signal removes the
// named temporary files still in use, waits until an overwrite in place is whole, and then
// ends the process as it would have ended without us. A signal the process was started
// ignoring (nohup) stays ignored; one that already has a handler keeps it; every thread
// inherits the blocked set.
//
// On Windows, Ctrl+C, Ctrl+Break and closing the console wait until a step that puts an
// output in place is over, and then end the process as they would have; the temporaries go
// with the process by themselves.
void TakeTerminationSignals();

// A write to a pipe without a reader or past the file size limit raises SIGPIPE or SIGXFSZ
// for the writing thread, which stays pending while the write fails with EPIPE or EFBIG.
// Once the failure has been cleaned up, this ends the process by such a pending signal, as
// it would have ended at the write; without one it returns. Windows has no such signals: a
// failed write is reported as any other failure, and this always returns.
void EndByPendingSignal();

} // namespace kestrand
