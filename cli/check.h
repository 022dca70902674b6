#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand {

// What `kestrand-cli --check` looks for.
struct TCheckOptions {
    std::uint32_t AllowedCodes = 0;  // a bit for each code that is no finding
    std::uint64_t MaxFindings = 100; // listed per file
    bool Characters = false;         // the hidden characters and bytes that are not UTF-8 too
};

// --allow's list: codes by number (0 to 31) or name (TAB, any case), separated by commas.
std::optional<std::uint32_t> AllowedCodes(std::string_view list);

// Reads each file (`-`: standard input) and lists its findings on standard output as
// "FILE:LINE:COLUMN: CODE NAME", at most MaxFindings of them, then how many more. A file that
// cannot be read is complained about, and the others are still checked. The exit status: 0
// without findings, 1 with some, 2 when a file could not be read.
int CheckFiles(const std::vector<std::string>& names, const TCheckOptions& options);

} // namespace kestrand
