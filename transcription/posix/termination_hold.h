#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace kestrand {

// Holds a termination signal back for its lifetime: one that arrives meanwhile ends the
// process once the last holder has gone. For steps that must not be cut short, such as
// overwriting a file in place.
class TTerminationHeld {
public:
    TTerminationHeld();
    ~TTerminationHeld();
    TTerminationHeld(const TTerminationHeld&) = delete;
    TTerminationHeld& operator=(const TTerminationHeld&) = delete;
};

// The named files a termination signal removes. Whoever creates, renames or removes such a
// file holds this lock across the system call and the change of the list, so that the two
// change together: the signal's taker holds it while it removes them.
std::unique_lock<std::mutex> LockRemovalList();
// Adds `name` in the folder open as `folder`, which must stay open until it is dropped.
std::size_t AddForRemoval(int folder, const std::string& name);
void DropFromRemoval(std::size_t entry);

} // namespace kestrand
