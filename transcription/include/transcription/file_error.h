#pragma once

#include <stdexcept>
#include <string>

namespace kestrand {

// A file-system failure during a conversion. Nothing in the core catches it: it travels to
// whoever shows failures to the user, carrying the text to show and the system's reason.
class TFileError : public std::runtime_error {
public:
    explicit TFileError(const std::string& text, int reason = 0)
        : std::runtime_error(text), reason_(reason) {}

    // The errno behind the failure; 0 when the text says all there is.
    int Reason() const { return reason_; }

private:
    int reason_;
};

// The text of a failure to open, read or close the input, chosen by errno.
std::string InputErrorText(int errnum);

[[noreturn]] void RaiseInputError(int errnum);
[[noreturn]] void RaiseCannotCreate(const std::string& outputName, int errnum);
[[noreturn]] void RaiseStreamWriteError(int errnum);

} // namespace kestrand
