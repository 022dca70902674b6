/*
 * Allocates uninitialised, page-aligned memory and frees it with the same alignment, which aligned
 * new and delete require.
 */
#include "transcription/page_buffer.h"

#include <new>

namespace kestrand {

TPageBuffer MakePageBuffer(std::size_t size) {
    return TPageBuffer(static_cast<char*>(::operator new[](size, std::align_val_t{PageSize()})));
}

void TPageBufferFree::operator()(char* bytes) const noexcept {
    ::operator delete[](bytes, std::align_val_t{PageSize()});
}

} // namespace kestrand
