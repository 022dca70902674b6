#pragma once

#include "transcription/input_summary.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrand {

// The words in which the command line and the window tell an input summary, so both say the
// same. Plain text, in UTF-8.

// The ASCII abbreviation of a control code below 32: NUL, SOH, … TAB, LF, … US.
std::string_view CodeName(unsigned code);

// A watched character's code point as "U+200B", and its short name ("ZWSP").
std::string CodePointLabel(char32_t point);
std::string_view CharacterName(char32_t point);

// What a hint tells the user, without a capital or a period: "looks like UTF-16LE; convert it
// first, e.g. …", with an example for this system.
std::string HintText(THint hint);

// A count with its thousands grouped: "1,200".
std::string GroupedNumber(std::uint64_t number);

// "once", "twice", or "0 times", "3 times" and so on.
std::string TimesText(std::uint64_t count);

// The line ends: "1,200 CR LF and 3 LF line ends: mixed", "1 LF line end", "no line ends".
std::string LineEndsText(const TSummaryFigures& figures);

} // namespace kestrand
