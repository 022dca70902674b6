/*
 * Asks the system for its memory page size once and keeps the answer for later calls.
 */
#include "transcription/page_buffer.h"

#include <windows.h>

namespace kestrand {

std::size_t PageSize() {
    static const std::size_t size = [] {
        SYSTEM_INFO system;
        ::GetSystemInfo(&system);
        return static_cast<std::size_t>(system.dwPageSize);
    }();
    return size;
}

} // namespace kestrand
