#pragma once

#include "transcription/termination_hold.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace kestrand {

// The named files a termination signal removes. Whoever creates, renames or removes such a
// file holds this lock across the system call and the change of the list, so that the two
// change together: the signal's taker holds it while it removes them.
std::unique_lock<std::mutex> LockRemovalList();
// Adds `name` in the folder open as `folder`, which must stay open until it is dropped.
std::size_t AddForRemoval(int folder, const std::string& name);
void DropFromRemoval(std::size_t entry);

} // namespace kestrand
