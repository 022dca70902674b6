#pragma once

#include <bit>
#include <cstdint>
#include <linux/capability.h>
#include <string>
#include <sys/xattr.h>

namespace kestrand::testing {

// Gives `file` a file capability, CAP_NET_RAW permitted and effective, as setcap does; false
// where the file system or the caller cannot.
inline bool GiveCapability(const std::string& file) {
    // The attribute's fields are little-endian whatever the processor.
    const auto littleEndian = [](std::uint32_t value) {
        return std::endian::native == std::endian::big ? __builtin_bswap32(value) : value;
    };
    const vfs_cap_data capability{littleEndian(VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE),
                                  {{littleEndian(1u << CAP_NET_RAW), 0}, {0, 0}}};
    return ::setxattr(file.c_str(), "security.capability", &capability, sizeof capability, 0) == 0;
}

inline bool HasCapabilities(const std::string& file) {
    return ::getxattr(file.c_str(), "security.capability", nullptr, 0) > 0;
}

} // namespace kestrand::testing
