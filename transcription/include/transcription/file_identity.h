#pragma once

#include <cstdint>

namespace kestrand {

// Which file an open file is, whatever name led to it: the device and inode on POSIX, the
// volume serial number and file index on Windows.
struct TFileIdentity {
    std::uint64_t Volume;
    std::uint64_t Index;

    bool operator==(const TFileIdentity&) const = default;
};

} // namespace kestrand
