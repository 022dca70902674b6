#pragma once

// What the block routines tell of a 64-byte block (block_instructions.h), as plain figures the
// same on every instruction set. Internal to the core.

#include <cstddef>
#include <cstdint>

namespace kestrand::blocks {

constexpr std::size_t kBlock = 64;

// Adding 96 with saturation sets a byte's top bit exactly when the byte is 32 or more, so the
// top bits of the sums are the plain bytes.
constexpr char kToTopBit = 96;

inline bool IsControl(char byte) {
    return static_cast<unsigned char>(byte) < 32;
}

// The bytes of a block that the transcriber looks at, a bit per byte (bit i for the block's
// byte i). Made from the block and the byte after it, which must be readable.
struct TLineMasks {
    std::uint64_t Control = 0;
    std::uint64_t CrLf = 0; // the CR of a CR LF pair

    bool operator==(const TLineMasks&) const = default;
};

// The bytes of a block that the input summary looks at, a bit each as in TLineMasks.
struct TSummaryMasks {
    std::uint64_t Control = 0;
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t Tab = 0;
    std::uint64_t Marker = 0; // where a marker may begin (TMarkerStarts)
    std::uint64_t High = 0;   // 127 and up

    bool operator==(const TSummaryMasks&) const = default;
};

// Where a block's well-formed UTF-8 characters of two to four bytes begin, a bit per byte as in
// TLineMasks. Made from the block and the three bytes after it, which must be readable.
struct TUtf8Masks {
    std::uint64_t High = 0;    // 128 and up
    std::uint64_t Starts = 0;  // the first byte of a character of two bytes or more
    std::uint64_t Longer = 0;  // of three or more
    std::uint64_t Longest = 0; // of four
    // Starts with C2, E2 or EF, the lead bytes of every character the summary watches for.
    std::uint64_t Watched = 0;

    bool operator==(const TUtf8Masks&) const = default;
};

// The line ends, tabs and other codes of the blocks scanned, as the first look counts them.
struct TLineCounts {
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t LoneCr = 0; // with no LF after it in the chunk
    std::uint64_t Tab = 0;
    std::uint64_t Others = 0; // codes other than tabs and line ends

    bool operator==(const TLineCounts&) const = default;
};

// What in a block wants a closer look after the first, a bit per byte as in TLineMasks.
struct TCloserLook {
    std::uint64_t Codes = 0;   // the codes that want one (TFirstLook::LookAt)
    std::uint64_t Markers = 0; // where a marker may begin (TMarkerStarts)
    std::uint64_t High = 0;    // 127 and up

    std::uint64_t Any() const { return Codes | Markers | High; }
    bool operator==(const TCloserLook&) const = default;
    void Keep(std::uint64_t bits) {
        Codes &= bits;
        Markers &= bits;
        High &= bits;
    }
};

// The first two bytes of the markers looked for, by which the summary's masks find where one may
// begin; a marker of one byte has any second byte. The same marker twice where there is one.
struct TMarkerStarts {
    char First[2] = {};
    char Second[2] = {};
    bool AnySecond[2] = {};
};

} // namespace kestrand::blocks
