#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace kestrand {

// A file-system failure during a conversion. Nothing in the core catches it: it travels to
// whoever shows failures to the user, carrying the text to show and the system's reason.
class TFileError : public std::runtime_error {
public:
    explicit TFileError(const std::string& text, int reason = 0, std::string name = {})
        : std::runtime_error(text), reason_(reason), name_(std::move(name)) {}

    // The system's code for the failure (errno on POSIX, GetLastError's on Windows); 0 when
    // the text says all there is.
    int Reason() const { return reason_; }
    // The name the text ends with, where it ends with one, so that a program can show it as it
    // shows names; empty otherwise.
    const std::string& Name() const { return name_; }

private:
    int reason_;
    std::string name_;
};

// A failure of the input in particular, which a program may tell by the input's name.
class TInputError : public TFileError {
public:
    using TFileError::TFileError;
};

// A failure midway through overwriting a file in place: the file holds part of the new
// contents and part of the old, and the new contents are kept whole under another name.
class TOverwriteError : public TFileError {
public:
    TOverwriteError(int reason, std::string keptAs)
        : TFileError("Stream write error", reason), keptAs_(std::move(keptAs)) {}

    // The name of the file that holds the new contents, as the user can find it.
    const std::string& KeptAs() const { return keptAs_; }

private:
    std::string keptAs_;
};

// What a program tells beside a TOverwriteError: where the new contents are (`shownName`, the
// kept file's name as the program shows names).
std::string KeptContentsText(const std::string& shownName);

// The text of a failure to open, read or close the input, chosen by the system's code.
std::string InputErrorText(int reason);

// The system's own words for a failure's reason, as users see them beside the failure:
// strerror on POSIX, FormatMessage on Windows (in UTF-8, without a line end).
std::string ReasonText(int reason);

[[noreturn]] void RaiseInputError(int reason); // as a TInputError
[[noreturn]] void RaiseCannotCreate(const std::string& outputName, int reason);
[[noreturn]] void RaiseStreamWriteError(int reason);

} // namespace kestrand
