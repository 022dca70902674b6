#pragma once

#include <array>
#include <cstdint>

namespace kestrand {

// Where a byte of the input is: its line, counted by LF, and its column in bytes, both from 1.
struct TPlace {
    std::uint64_t Line = 0;
    std::uint64_t Column = 0;

    bool operator==(const TPlace&) const = default;
};

// How often something occurs in the input, and where first (line 0 while it never did).
struct TTally {
    std::uint64_t Count = 0;
    TPlace First;

    bool operator==(const TTally&) const = default;
};

// The codes a conversion marks and the line ends it keeps, as its own pass over the input
// finds them (TTranscriber::CountCodes), for the input summary to take (TInputSummary::Finish).
struct TMarkedCodes {
    // By value; LF's stays empty, and CR's counts lone CRs.
    std::array<TTally, 32> Codes{};
    std::uint64_t CrLf = 0;
    std::uint64_t Lf = 0; // without a CR before it

    bool operator==(const TMarkedCodes&) const = default;
};

} // namespace kestrand
