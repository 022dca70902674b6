#pragma once

// How a user of this system turns a file of another encoding into UTF-8. Internal to the core.

#include <string>
#include <string_view>

namespace kestrand {

// An example for `encoding` ("UTF-16LE", "UTF-32BE", ...), to follow "convert it first, e.g.".
std::string ConversionExample(std::string_view encoding);

} // namespace kestrand
