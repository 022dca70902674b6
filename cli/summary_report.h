#pragma once

#include "transcription/input_summary.h"

#include <string>
#include <string_view>

namespace kestrand {

// The input summary as kestrand-cli writes it to standard error after a conversion, for the
// input called `name` (`-` for standard input), converted with the two markers.

// A few short lines, each beginning "kestrand-cli: NAME: ".
std::string SummaryText(std::string_view name, const TSummaryFigures& figures,
                        std::string_view before, std::string_view after);

// One line holding one JSON object, for scripts.
std::string SummaryJson(std::string_view name, const TSummaryFigures& figures);

} // namespace kestrand
