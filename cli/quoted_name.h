#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrand {

// A file name as it can be shown on a terminal. A name holding a control byte (below 32, or
// 127), a C1 control (U+0080 to U+009F) or bytes that are not UTF-8 could retitle or clear the
// terminal, or forge a line of its own, and one holding a hidden or reordering character
// (kWatchedCharacters: U+202E, U+200B, U+00A0, ...) could pass for another, so it is written as
// GNU's `quotef` writes it: printable
// runs in single quotes, the other bytes as $'\n' or $'\033', which the shell reads back as the
// very same name (GNU sometimes puts a redundant '' in front, which is left out here). Every
// other name is returned as it is, since scripts match today's texts.
std::string QuotedName(std::string_view name);

// A piece of the command line in a message: in single quotes, or as QuotedName writes it where
// it needs quoting (which begins with a quote of its own).
std::string QuotedArgument(std::string_view argument);

// `text` with a trailing name written as QuotedName shows it: the first of `names` that needs
// quoting and ends `text`, so a caller lists first the name its message is about. Any other
// text is returned as it is.
std::string WithTrailingNameQuoted(std::string_view text,
                                   std::initializer_list<std::string_view> names);

} // namespace kestrand
