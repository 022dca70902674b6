#pragma once

#include <string>

namespace kestrand {

// How kestrand-cli names itself in what it writes to standard error.
inline constexpr char kProgram[] = "kestrand-cli";

// Its exit statuses: success; a refused request or, for --check, findings; a failure.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitNotice = 1;
inline constexpr int kExitFailure = 2;

// Writes "kestrand-cli: TEXT" to standard error as it is.
void Tell(const std::string& text);

// Writes "kestrand-cli: TEXT" to standard error with the period rule; a file failure adds the
// system's reason, as in "kestrand-cli: Cannot create file x: No such file or directory.".
void Complain(const std::string& text, const std::string& reason = {});

// Writes a report that was asked for to standard error, and says whether all of it got there
// (not with `2>/dev/full` or standard error closed).
bool ReportOnStandardError(const std::string& report);

} // namespace kestrand
