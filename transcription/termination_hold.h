#pragma once

namespace kestrand {

// Holds a termination (a signal on POSIX, Ctrl+C or the console closing on Windows) back for
// its lifetime: one that arrives meanwhile ends the process once the last holder has gone.
// For steps that must not be cut short, such as overwriting a file in place or putting a
// temporary in place.
class TTerminationHeld {
public:
    TTerminationHeld();
    ~TTerminationHeld();
    TTerminationHeld(const TTerminationHeld&) = delete;
    TTerminationHeld& operator=(const TTerminationHeld&) = delete;
};

} // namespace kestrand
