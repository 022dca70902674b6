#pragma once

#include <cstddef>
#include <memory>

namespace kestrand {

// A buffer the kernel copies into or out of starts at a page boundary: on some processors the
// kernel's copy to an address off a 64-byte line is several times slower (AMD EPYC's
// `rep movsb` at an offset of 16, where the allocator puts large blocks, by about six), and a
// page covers every such line. Chunks read or written through such buffers are whole pages, so
// that the next chunk of the file starts on a page too.

// The machine's page size: a power of two, at least 4 KiB.
std::size_t PageSize();

// Every page size in use (4, 16 and 64 KiB) divides it, so a chunk of a multiple of it is whole
// pages wherever the program runs.
inline constexpr std::size_t kLargestPageSize = std::size_t{64} * 1024;

struct TPageBufferFree {
    void operator()(char* bytes) const noexcept;
};
using TPageBuffer = std::unique_ptr<char[], TPageBufferFree>;

// `size` bytes, left uninitialised, at the start of a page. Throws std::bad_alloc.
TPageBuffer MakePageBuffer(std::size_t size);

} // namespace kestrand
