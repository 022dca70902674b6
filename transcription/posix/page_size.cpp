/*
 * Asks the system for its page size once, then reuses it.
 */
#include "transcription/page_buffer.h"

#include <unistd.h>

namespace kestrand {

std::size_t PageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace kestrand
