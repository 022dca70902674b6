// kestrand-cli: the conversion from the command line, for scripts and pipelines.

#include "cli/check.h"
#include "cli/colour_sink.h"
#include "cli/complaint.h"
#include "cli/quoted_name.h"
#include "cli/summary_report.h"
#include "transcription/arguments.h"
#include "transcription/conversion_request.h"
#include "transcription/file_error.h"
#include "transcription/standard_streams.h"
#include "transcription/termination_signals.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <getopt.h>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kestrand::Complain;
using kestrand::kExitFailure;
using kestrand::kExitNotice;
using kestrand::kExitSuccess;
using kestrand::kProgram;

constexpr char kUsage[] =
    "Usage: kestrand-cli [-b TEXT | --before=TEXT] [-a TEXT | --after=TEXT]\n"
    "                    [--color[=WHEN]] [--summary[=FORMAT]] [INPUT [OUTPUT]]\n"
    "   or: kestrand-cli --check [--allow=LIST] [--max-findings=N] [--unicode]\n"
    "                    [FILE...]\n";

// Text for a person on standard output; whether it all got there, FlushedStandardOutput tells.
void OutputText(std::string_view text) {
    kestrand::WriteText(stdout, text);
}

void PrintHelp() {
    OutputText(kUsage);
    OutputText("Write INPUT to OUTPUT as CR LF lines in which every control code is spelled\n"
               "out between two markers: a tab becomes <#9#>, CR LF a plain line break.\n"
               "\n"
               "  -b, --before=TEXT  marker before a control code's number (default <#)\n"
               "  -a, --after=TEXT   marker after a control code's number (default #>)\n"
               "      --color[=WHEN] colour the marked-up control codes: WHEN is auto (the\n"
               "                     default: only on a terminal, and not when NO_COLOR is\n"
               "                     set), always or never; --color alone means always\n"
               "      --summary[=FORMAT]  after the conversion, tell on standard error what the\n"
               "                     input holds: lines and line ends, each code the output\n"
               "                     marks with where it first is, markers already in the\n"
               "                     input, hidden characters and encoding hints; FORMAT is\n"
               "                     text (the default) or json. The output does not change\n"
               "      --check        convert nothing: list each byte the conversion would mark\n"
               "                     as FILE:LINE:COLUMN: CODE NAME on standard output\n"
               "      --allow=LIST   with --check, codes that are fine, by number or name\n"
               "                     (--allow=9,13 or --allow=TAB,CR)\n"
               "      --max-findings=N  with --check, list at most N findings per file\n"
               "                     (default 100), then how many more\n"
               "      --unicode      with --check, list hidden or reordering characters and\n"
               "                     bytes that are not UTF-8 too\n"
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
               "--check reads each FILE, or standard input without one or for -; the options\n"
               "of a conversion do not go with it:\n"
               "  kestrand-cli --check --allow=TAB -- src/*.c\n"
               "\n"
               "Exit status: 0 on success, 1 when the request is refused (nothing is\n"
               "touched), 2 when a file fails or the command line is wrong. With --check: 0\n"
               "when no file has a finding, 1 when one has, 2 when a file cannot be read.\n");
}

int UsageError() {
    kestrand::WriteText(stderr, std::string(kUsage) + "Try '" + kProgram +
                                    " --help' for more information.\n");
    return kExitFailure;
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

enum class TSummaryFormat { Text, Json };

std::optional<TSummaryFormat> SummaryFormat(const char* argument) {
    const std::string_view format = argument != nullptr ? argument : "text";
    if (format == "text") {
        return TSummaryFormat::Text;
    }
    if (format == "json") {
        return TSummaryFormat::Json;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Count(std::string_view text) {
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(count)
                                                                    : std::nullopt;
}

int InvalidArgument(const char* argument, const char* option) {
    kestrand::Tell("invalid argument " + kestrand::QuotedArgument(argument) + " for '" + option +
                   "'");
    return UsageError();
}

// What getopt_long found wrong (`result` '?' or ':', with getopt's optopt and optind), told in
// the C library's words, but with the user's text quoted: it may hold bytes that steer the
// terminal. `word` is the command line's word before optind.
int OptionError(int result, const option* options, const char* word) {
    std::string name; // of the long option getopt_long found, where it found one
    for (const option* o = options; o->name != nullptr; ++o) {
        if (o->val == optopt && (optopt >= 256 || std::string_view(word).starts_with("--"))) {
            name = o->name;
        }
    }
    const std::string shortName =
        kestrand::QuotedArgument(std::string(1, static_cast<char>(optopt)));
    if (optopt == 0) { // a long option unknown, or the start of more than one
        kestrand::Tell("unrecognized option " + kestrand::QuotedArgument(word));
    } else if (result == ':') {
        kestrand::Tell(name.empty() ? "option requires an argument -- " + shortName
                                    : "option '--" + name + "' requires an argument");
    } else if (!name.empty()) {
        kestrand::Tell("option '--" + name + "' doesn't allow an argument");
    } else {
        kestrand::Tell("invalid option -- " + shortName);
    }
    return UsageError();
}

// The names the operands stand for, patterns expanded where no shell has. getopt has moved
// the operands behind the options: each is found again by its text.
std::vector<std::string> OperandNames(const std::vector<kestrand::TArgument>& arguments,
                                      std::span<char* const> operands) {
    std::vector<std::string> names;
    for (const char* operand : operands) {
        const auto argument =
            std::ranges::find_if(arguments, [operand](const kestrand::TArgument& a) {
                return a.Text.data() == operand;
            });
        std::ranges::move(kestrand::FileNames(*argument), std::back_inserter(names));
    }
    return names;
}

int Convert(const kestrand::TConversionRequest& request, TColourWhen colourWhen,
            std::optional<TSummaryFormat> summaryFormat) {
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
    std::optional<kestrand::TInputSummary> summary;
    if (summaryFormat) {
        summary.emplace(kestrand::TSummaryOptions{.Before = request.Before,
                                                  .After = request.After,
                                                  .CodeCounting = kestrand::TCodeCounting::Caller});
    }
    // A message names a file as the user gave it, which may hold bytes that steer the terminal:
    // the notice that names one is about the input, the failure about the output.
    try {
        const kestrand::TNotice notice = kestrand::RunConversion(
            request,
            {.MakeFilter = colour, .Sides = sides, .Summary = summary ? &*summary : nullptr});
        if (notice.Kind != kestrand::TNoticeKind::Information) {
            const std::string text = kestrand::WithTrailingNameQuoted(
                notice.Text, {request.InputName, request.OutputName});
            // An input that is missing, a folder or a loop of links is told by its reason.
            const int reason = notice.Text == "Could not open input file " + request.InputName
                                   ? kestrand::MissingInputReason(request.InputName)
                                   : 0;
            if (reason != 0) {
                Complain(text, kestrand::ReasonText(reason));
            } else {
                kestrand::Tell(text);
            }
            return kExitNotice;
        }
        if (summary) {
            const std::string report =
                *summaryFormat == TSummaryFormat::Json
                    ? kestrand::SummaryJson(request.InputName, summary->Figures())
                    : kestrand::SummaryText(request.InputName, summary->Figures(), request.Before,
                                            request.After);
            // Lost, it is a failure; standard output holds the conversion, no place for a word.
            if (!kestrand::ReportOnStandardError(report)) {
                return kExitFailure;
            }
        }
    } catch (const kestrand::TFileError& failure) {
        // A reader that went away or the file size limit end the process by their signal,
        // as they would have ended it at the write, once the temporaries are gone.
        kestrand::EndByPendingSignal();
        // The input's failures are named, since their texts do not tell which file.
        const bool input = dynamic_cast<const kestrand::TInputError*>(&failure) != nullptr;
        Complain(input
                     ? kestrand::QuotedName(request.InputName) + ": " + failure.what()
                     : kestrand::WithTrailingNameQuoted(
                           failure.what(), {failure.Name(), request.OutputName, request.InputName}),
                 failure.Reason() == 0 ? std::string() : kestrand::ReasonText(failure.Reason()));
        if (const auto* overwrite = dynamic_cast<const kestrand::TOverwriteError*>(&failure)) {
            Complain(kestrand::KeptContentsText(kestrand::QuotedName(overwrite->KeptAs())));
        }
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
    enum { kHelp = 256, kVersion, kColour, kSummary, kCheck, kAllow, kMaxFindings, kUnicode };
    static const option kOptions[] = {
        {"before", required_argument, nullptr, 'b'},
        {"after", required_argument, nullptr, 'a'},
        {"color", optional_argument, nullptr, kColour},
        {"colour", optional_argument, nullptr, kColour},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"summary", optional_argument, nullptr, kSummary},
        {"check", no_argument, nullptr, kCheck},
        {"allow", required_argument, nullptr, kAllow},
        {"max-findings", required_argument, nullptr, kMaxFindings},
        {"unicode", no_argument, nullptr, kUnicode},
        {nullptr, 0, nullptr, 0},
    };

    // getopt_long takes them as main's.
    std::vector<kestrand::TArgument> arguments = kestrand::ProgramArguments(argc, argv, kProgram);
    std::vector<char*> words;
    words.reserve(arguments.size() + 1);
    for (kestrand::TArgument& argument : arguments) {
        words.push_back(argument.Text.data());
    }
    const int count = static_cast<int>(arguments.size());
    words.push_back(nullptr);
    kestrand::TConversionRequest request;
    request.Before = "<#";
    request.After = "#>";
    TColourWhen colourWhen = TColourWhen::Auto;
    std::optional<TSummaryFormat> summaryFormat;
    bool check = false;
    kestrand::TCheckOptions checkOptions;
    const char* checkOnlyOption = nullptr; // the first option given that needs --check
    // The first option given that belongs to a conversion, as it was spelt: with --check, a
    // name such as -bevil.c taken for one would never be checked.
    std::string conversionOption;
    int longIndex = -1;
    opterr = 0; // its messages would echo the user's bytes raw
    for (int option;
         (option = getopt_long(count, words.data(), ":b:a:", kOptions, &longIndex)) != -1;
         longIndex = -1) {
        if ((option == 'b' || option == 'a' || option == kColour) && conversionOption.empty()) {
            conversionOption = longIndex >= 0 ? std::string("--") + kOptions[longIndex].name
                                              : std::string{'-', static_cast<char>(option)};
        }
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
            return InvalidArgument(optarg, "--color");
        case kSummary:
            summaryFormat = SummaryFormat(optarg);
            if (!summaryFormat) {
                return InvalidArgument(optarg, "--summary");
            }
            break;
        case kCheck:
            check = true;
            break;
        case kAllow:
            if (const auto allowed = kestrand::AllowedCodes(optarg)) {
                checkOptions.AllowedCodes = *allowed;
                checkOnlyOption = checkOnlyOption != nullptr ? checkOnlyOption : "--allow";
                break;
            }
            return InvalidArgument(optarg, "--allow");
        case kMaxFindings:
            if (const auto most = Count(optarg)) {
                checkOptions.MaxFindings = *most;
                checkOnlyOption = checkOnlyOption != nullptr ? checkOnlyOption : "--max-findings";
                break;
            }
            return InvalidArgument(optarg, "--max-findings");
        case kUnicode:
            checkOptions.Characters = true;
            checkOnlyOption = checkOnlyOption != nullptr ? checkOnlyOption : "--unicode";
            break;
        case kHelp:
            PrintHelp();
            return FlushedStandardOutput();
        case kVersion:
            OutputText(std::string(kProgram) + " " + KESTRAND_VERSION + "\n");
            return FlushedStandardOutput();
        default:
            return OptionError(option, kOptions, words[std::max(optind - 1, 0)]);
        }
    }
    if (check && summaryFormat) {
        kestrand::Tell("'--summary' and '--check' do not go together");
        return UsageError();
    }
    if (check && !conversionOption.empty()) {
        kestrand::Tell("'" + conversionOption + "' does not go with '--check'");
        return UsageError();
    }
    if (!check && checkOnlyOption != nullptr) {
        kestrand::Tell(std::string("'") + checkOnlyOption + "' goes with '--check'");
        return UsageError();
    }
    std::vector<std::string> names =
        OperandNames(arguments, {words.begin() + optind, words.begin() + count});
    // A pattern that a conversion takes for more names than one would make the second of them
    // the output, and overwrite it.
    if (!check && names.size() != static_cast<std::size_t>(count - optind)) {
        kestrand::Tell("a name pattern matches more than one file; a conversion takes one INPUT "
                       "and one OUTPUT");
        return UsageError();
    }
    if (check) {
        if (names.empty()) {
            names.emplace_back("-");
        }
        const int status = kestrand::CheckFiles(names, checkOptions);
        kestrand::EndByPendingSignal(); // a reader that left, as with the conversion
        return std::max(status, FlushedStandardOutput());
    }
    // Without names it is a filter, as cat is: a missing name stands for its standard stream.
    if (names.size() > 2) {
        return UsageError();
    }
    request.InputName = !names.empty() ? names[0] : "-";
    request.OutputName = names.size() == 2 ? names[1] : "-";
    return Convert(request, colourWhen, summaryFormat);
}
