#pragma once

#include <string>

namespace kestrand::testing {

// A small input with a tab, a CR LF and a CR at the very end, and its conversion with the
// default markers.
inline const std::string kSampleInput = "one\ttwo\r\nthree\r";
inline const std::string kSampleConverted = "one<#9#>two\r\nthree<#13#>\r\n";

} // namespace kestrand::testing
