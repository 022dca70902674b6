#pragma once

#include <csignal>

namespace kestrand {

// Named files that a termination signal (SIGINT, SIGTERM, SIGHUP) must not leave behind.
// Once the handlers are installed, such a signal removes every registered file and then ends
// the process as it would have ended without them. A signal the process was started ignoring
// (nohup) stays ignored. Call once, early, from the program's main thread.
void RemoveRegisteredFilesOnTermination();

// Marks the file `name` in the folder `folder` for removal by a termination signal; the
// folder descriptor must stay open until Unregister. Returns the registration, or -1 when
// every slot is taken (the file is then not covered).
int RegisterForRemoval(int folder, const char* name);
void Unregister(int registration);

// Holds a termination signal back from the whole process for its lifetime: one that arrives
// meanwhile ends the process (as usual, after removing the registered files) once the last
// holder has gone. For steps that must not be cut short, such as overwriting a file in place.
class TTerminationHeld {
public:
    TTerminationHeld();
    ~TTerminationHeld();
    TTerminationHeld(const TTerminationHeld&) = delete;
    TTerminationHeld& operator=(const TTerminationHeld&) = delete;
};

// Holds the termination signals back from the calling thread for its lifetime, so that a file
// and its registration change together.
class TTerminationDeferred {
public:
    TTerminationDeferred();
    ~TTerminationDeferred();
    TTerminationDeferred(const TTerminationDeferred&) = delete;
    TTerminationDeferred& operator=(const TTerminationDeferred&) = delete;

private:
    sigset_t previous_;
};

} // namespace kestrand
