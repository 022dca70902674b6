#include "cli/complaint.h"

#include "transcription/closing_period.h"

#include <cstdio>

namespace kestrand {

void Complain(const std::string& text, const std::string& reason) {
    const std::string shown = reason.empty() ? text : text + ": " + reason;
    std::fprintf(stderr, "%s: %s\n", kProgram, WithClosingPeriod(shown).c_str());
}

bool ReportOnStandardError(const std::string& report) {
    return std::fwrite(report.data(), 1, report.size(), stderr) == report.size() &&
           std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
}

} // namespace kestrand
