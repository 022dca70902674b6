#pragma once

#include <string>
#include <string_view>

namespace kestrand {

// A failure's text as it is shown to the user: a closing period is added when the last
// character sorts after '.', so "Disk full" ends in a period and "Done." or "Oops!" stay as
// they are.
std::string WithClosingPeriod(std::string_view text);

} // namespace kestrand
