#pragma once

#include <stdexcept>
#include <string>

namespace kestrand {

// A file-system failure during a conversion. Nothing in the core catches it: it travels to
// whoever shows failures to the user, carrying the text to show.
class TFileError : public std::runtime_error {
public:
    explicit TFileError(const std::string& text) : std::runtime_error(text) {}
};

// The text of a failure to open, read or close the input, chosen by errno.
std::string InputErrorText(int errnum);

[[noreturn]] void RaiseInputError(int errnum);
[[noreturn]] void RaiseCannotCreate(const std::string& outputName);
[[noreturn]] void RaiseStreamWriteError();

} // namespace kestrand
