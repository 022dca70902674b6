#pragma once

#include "transcription/input_summary.h"

#include <string>
#include <string_view>

namespace kestrand {

// The input summary in a few sentences, for the smaller line under a window's "Done.": the
// line ends, the three most frequent codes, and the markers already in the input or the UTF-16
// hint where they apply. Free of any toolkit, so every window shows the same.
std::string ShortSummary(const TSummaryFigures& figures, std::string_view before,
                         std::string_view after);

} // namespace kestrand
