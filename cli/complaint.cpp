/*
 * Complain adds the reason and the period and leaves the program's name to Tell; a report goes out
 * without that name and is flushed, so late errors show.
 */
#include "cli/complaint.h"

#include "transcription/closing_period.h"
#include "transcription/standard_streams.h"

#include <cstdio>

namespace kestrand {

void Tell(const std::string& text) {
    WriteText(stderr, std::string(kProgram) + ": " + text + "\n");
}

void Complain(const std::string& text, const std::string& reason) {
    Tell(WithClosingPeriod(reason.empty() ? text : text + ": " + reason));
}

bool ReportOnStandardError(const std::string& report) {
    return WriteText(stderr, report) && std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
}

} // namespace kestrand
