// kestrand-cli: the conversion from the command line, for scripts and pipelines.

#include "cli/colour_sink.h"
#include "cli/quoted_name.h"
#include "transcription/arguments.h"
#include "transcription/closing_period.h"
#include "transcription/conversion_request.h"
#include "transcription/file_error.h"
#include "transcription/standard_streams.h"
#include "transcription/termination_signals.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <getopt.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitNotice = 1;
constexpr int kExitFailure = 2;

constexpr char kProgram[] = "kestrand-cli";
constexpr char kUsage[] = "Usage: kestrand-cli [-b TEXT | --before=TEXT] [-a TEXT | --after=TEXT]\n"
                          "                    [--color[=WHEN]] [INPUT [OUTPUT]]\n";

void PrintHelp() {
    std::fputs(kUsage, stdout);
    std::fputs("Write INPUT to OUTPUT as CR LF lines in which every control code is spelled\n"
               "out between two markers: a tab becomes <#9#>, CR LF a plain line break.\n"
               "\n"
               "  -b, --before=TEXT  marker before a control code's number (default <#)\n"
               "  -a, --after=TEXT   marker after a control code's number (default #>)\n"
               "      --color[=WHEN] colour the marked-up control codes: WHEN is auto (the\n"
               "                     default: only on a terminal, and not when NO_COLOR is\n"
               "                     set), always or never; --color alone means always\n"
               "      --help         show this help and exit\n"
               "      --version      show the version and exit\n"
               "\n"
               "Without OUTPUT, or with OUTPUT -, the result goes to standard output; without\n"
               "INPUT, or with INPUT -, standard input is read, so it works as a filter:\n"
               "  dmesg | kestrand-cli --color=always | less -R\n"
               "  kestrand-cli --color=always notes.txt | less -R\n"
               "Names after -- are never options (kestrand-cli -- -notes.txt). An existing\n"
               "OUTPUT is replaced only once the conversion has succeeded.\n"
               "\n"
               "Exit status: 0 on success, 1 when the request is refused (nothing is\n"
               "touched), 2 when a file fails or the command line is wrong.\n",
               stdout);
}

int UsageError() {
    std::fputs(kUsage, stderr);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
    return kExitFailure;
}

// Every failure is shown with the period rule; a file failure also gives the system's reason.
void Complain(const std::string& text, const std::string& reason = {}) {
    const std::string shown = reason.empty() ? text : text + ": " + reason;
    std::fprintf(stderr, "%s: %s\n", kProgram, kestrand::WithClosingPeriod(shown).c_str());
}

// What was printed to standard output must have arrived there (`--help >/dev/full`).
int FlushedStandardOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Complain("Stream write error", std::strerror(errno));
        return kExitFailure;
    }
    return kExitSuccess;
}

enum class TColourWhen { Auto, Always, Never };

std::optional<TColourWhen> ColourWhen(const char* argument) {
    const std::string_view when = argument != nullptr ? argument : "always";
    if (when == "auto") {
        return TColourWhen::Auto;
    }
    if (when == "always") {
        return TColourWhen::Always;
    }
    if (when == "never") {
        return TColourWhen::Never;
    }
    return std::nullopt;
}

// As GNU grep decides: `auto` colours a terminal that can show colour, and NO_COLOR (set and
// not empty) turns it off.
bool UseColour(TColourWhen when, bool toStandardOutput) {
    if (when != TColourWhen::Auto) {
        return when == TColourWhen::Always;
    }
    const char* noColour = std::getenv("NO_COLOR");
    return toStandardOutput && (noColour == nullptr || *noColour == '\0') &&
           kestrand::StandardOutputTakesColour();
}

int Convert(const kestrand::TConversionRequest& request, TColourWhen colourWhen) {
    // `-` is a standard stream on either side, never a name.
    const auto side = [](const std::string& name) {
        return name == "-" ? kestrand::TSide::Standard : kestrand::TSide::Named;
    };
    const kestrand::TSides sides{side(request.InputName), side(request.OutputName)};
    kestrand::TMakeFilter colour;
    if (UseColour(colourWhen, sides.Output == kestrand::TSide::Standard)) {
        colour = [&request](kestrand::TByteSink& output) {
            return std::make_unique<kestrand::TColourSink>(request.Before, request.After, output);
        };
    }
    // A message names a file as the user gave it, which may hold bytes that steer the terminal:
    // the notice that names one is about the input, the failure about the output.
    try {
        const kestrand::TNotice notice = kestrand::RunConversion(request, nullptr, colour, sides);
        if (notice.Kind != kestrand::TNoticeKind::Information) {
            const std::string text = kestrand::WithTrailingNameQuoted(
                notice.Text, {request.InputName, request.OutputName});
            std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
            return kExitNotice;
        }
    } catch (const kestrand::TFileError& failure) {
        // A reader that went away or the file size limit end the process by their signal,
        // as they would have ended it at the write, once the temporaries are gone.
        kestrand::EndByPendingSignal();
        Complain(kestrand::WithTrailingNameQuoted(failure.what(),
                                                  {request.OutputName, request.InputName}),
                 failure.Reason() == 0 ? std::string() : kestrand::ReasonText(failure.Reason()));
        return kExitFailure;
    } catch (const std::exception& failure) {
        Complain(kestrand::WithTrailingNameQuoted(failure.what(),
                                                  {request.OutputName, request.InputName}));
        return kExitFailure;
    }
    return kExitSuccess;
}

} // namespace

int main(int argc, char* argv[]) {
    kestrand::PrepareStandardStreams();
    kestrand::TakeTerminationSignals();
    enum { kHelp = 256, kVersion, kColour };
    static const option kOptions[] = {
        {"before", required_argument, nullptr, 'b'},
        {"after", required_argument, nullptr, 'a'},
        {"color", optional_argument, nullptr, kColour},
        {"colour", optional_argument, nullptr, kColour},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };

    // getopt_long takes them as main's.
    std::vector<std::string> arguments = kestrand::ProgramArguments(argc, argv, kProgram);
    std::vector<char*> words;
    words.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        words.push_back(argument.data());
    }
    const int count = static_cast<int>(arguments.size());
    words.push_back(nullptr);
    kestrand::TConversionRequest request;
    request.Before = "<#";
    request.After = "#>";
    TColourWhen colourWhen = TColourWhen::Auto;
    for (int option;
         (option = getopt_long(count, words.data(), "b:a:", kOptions, nullptr)) != -1;) {
        switch (option) {
        case 'b':
            request.Before = optarg;
            break;
        case 'a':
            request.After = optarg;
            break;
        case kColour:
            if (const auto when = ColourWhen(optarg)) {
                colourWhen = *when;
                break;
            }
            std::fprintf(stderr, "%s: invalid argument '%s' for '--color'\n", kProgram, optarg);
            return UsageError();
        case kHelp:
            PrintHelp();
            return FlushedStandardOutput();
        case kVersion:
            std::printf("%s %s\n", kProgram, KESTRAND_VERSION);
            return FlushedStandardOutput();
        default:
            return UsageError();
        }
    }
    // Without names it is a filter, as cat is: a missing name stands for its standard stream.
    const int names = count - optind;
    if (names > 2) {
        return UsageError();
    }
    request.InputName = names >= 1 ? words[optind] : "-";
    request.OutputName = names == 2 ? words[optind + 1] : "-";
    return Convert(request, colourWhen);
}
