#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrand {

// Whether a file's name (without its folder) matches a pattern of its last part, as Windows
// compares names: letter case aside, `*` standing for any run of characters and `?` for any
// one (a character beyond the BMP is one). Short 8.3 names are never looked at, so `*.htm`
// does not match `page.html`.
bool MatchesPattern(std::wstring_view name, std::wstring_view pattern);

// The names a pattern (UTF-8) stands for, as a shell expands it: its folder as written,
// followed by each name in that folder that matches its last part, in name order (letter case
// aside). The pattern itself when nothing matches, when its folder cannot be listed, or when
// its `*` and `?` stand in the folder rather than in the last part.
std::vector<std::string> MatchingNames(const std::string& pattern);

// What the system's error for `name` tells a user: a name with `*` or `?` in it, which no file
// can have, is a pattern that matched nothing, told as a missing file as on POSIX; any other
// error is itself.
unsigned long ErrorForName(const std::string& name, unsigned long error);

} // namespace kestrand
