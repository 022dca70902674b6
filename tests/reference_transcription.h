#pragma once

#include <string>
#include <string_view>

namespace kestrand::testing {

// The conversion rule as plainly as it can be written: whole lines in memory, one byte at a
// time. The streaming engine must match it for every input and every pair of markers.
std::string ReferenceTranscription(std::string_view input, std::string_view before,
                                   std::string_view after);

} // namespace kestrand::testing
