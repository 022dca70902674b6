// Converts a file as the window does, with the summary that "Done." shows, or without one, so
// that run.sh can time what the summary adds to the window's conversion.
//
//   window_conversion with|without INPUT OUTPUT

#include "frontend/conversion_outcome.h"
#include "transcription/conversion_monitor.h"

#include <cstdio>
#include <exception>
#include <string_view>
#include <variant>

int main(int argc, char* argv[]) {
    const std::string_view summary = argc == 4 ? argv[1] : "";
    if (summary != "with" && summary != "without") {
        std::fputs("usage: window_conversion with|without INPUT OUTPUT\n", stderr);
        return 2;
    }
    const kestrand::TConversionRequest request{argv[2], argv[3], "<#", "#>"};
    kestrand::TConversionMonitor monitor;
    if (summary == "with") {
        const kestrand::TConversionOutcome outcome = kestrand::ConvertAndTell(request, monitor);
        const auto* shown = std::get_if<kestrand::TShownNotice>(&outcome);
        return shown != nullptr && shown->Notice.Text == "Done." ? 0 : 1;
    }
    try {
        return kestrand::RunConversion(request, {.Monitor = &monitor}).Text == "Done." ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "window_conversion: %s\n", failure.what());
        return 1;
    }
}
