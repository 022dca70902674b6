/*
 * Checks files one after another and folds their results into one exit status. CheckFile feeds
 * each input in chunks to a summary, which hands findings to TFindingLines to be printed while
 * reading goes on. The total comes from the summary's figures only after Finish, and what was not
 * listed is told as a number. The mask of allowed codes acts twice, on what the listener hears and
 * on what FindingCount subtracts, and the two must agree or the number of further findings is
 * wrong.
 */
#include "cli/check.h"

#include "cli/complaint.h"
#include "cli/quoted_name.h"
#include "transcription/file_error.h"
#include "transcription/input_file.h"
#include "transcription/input_summary.h"
#include "transcription/standard_streams.h"
#include "transcription/summary_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace kestrand {

namespace {

// A word that is a number as a whole is settled by its range: 9 is taken, 32 is refused. Anything
// else, such as 9x, is compared with the names.
std::optional<unsigned> CodeByNumberOrName(std::string_view word) {
    unsigned code = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), code);
    if (error == std::errc() && end == word.data() + word.size()) {
        return code < 32 ? std::optional(code) : std::nullopt;
    }
    for (code = 0; code < 32; ++code) {
        // Only the user's letters are raised, so the names must be in capitals. The cast is needed
        // because toupper is undefined for negative char values.
        if (std::ranges::equal(word, CodeName(code), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            })) {
            return code;
        }
    }
    return std::nullopt;
}

std::string FindingText(const TFinding& finding) {
    switch (finding.Kind) {
    case TFinding::TKind::Code:
        return std::to_string(finding.Value) + " " + std::string(CodeName(finding.Value));
    case TFinding::TKind::Character:
        return CodePointLabel(finding.Value) + " " + std::string(CharacterName(finding.Value));
    case TFinding::TKind::InvalidUtf8:
        break;
    }
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", finding.Value);
    return std::string(byte) + " NOT-UTF-8";
}

// Lists the first findings of one file.
class TFindingLines final : public TFindingListener {
public:
    TFindingLines(std::string shownName, std::uint64_t most)
        : shownName_(std::move(shownName)), most_(most) {}

    // Returns false along with the last line wanted: with most_ at 2, the second finding is
    // printed and ends the listing. A limit of 0 would still print one, which is why CheckFile
    // then sets no listener.
    bool Take(const TFinding& finding) override {
        WriteText(stdout, shownName_ + ":" + std::to_string(finding.Place.Line) + ":" +
                              std::to_string(finding.Place.Column) + ": " + FindingText(finding) +
                              "\n");
        return ++listed_ < most_;
    }

    std::uint64_t Listed() const { return listed_; }

private:
    std::string shownName_;
    std::uint64_t most_;
    std::uint64_t listed_ = 0;
};

// Codes the summary counts on their own even where it counts only the total of the others.
constexpr std::uint32_t kAlwaysCounted = 1U << '\t' | 1U << '\r';

// Starts from all marked codes and takes the allowed ones off: 12 marked codes with 7 tabs under
// --allow=TAB leave 5. This needs a separate count for each allowed code, so CheckFile asks for
// Each as soon as the mask holds more than tab and CR.
std::uint64_t FindingCount(const TSummaryFigures& figures, const TCheckOptions& options) {
    std::uint64_t count = figures.MarkedCodes;
    for (unsigned code = 0; code < figures.Codes.size(); ++code) {
        if ((options.AllowedCodes >> code & 1) != 0) {
            count -= figures.Codes[code].Count;
        }
    }
    if (options.Characters) {
        for (const TTally& tally : figures.Characters) {
            count += tally.Count;
        }
        count += figures.InvalidUtf8.Count;
    }
    return count;
}

int CheckFile(const std::string& name, const TCheckOptions& options,
              const std::optional<TFileIdentity>& report) {
    const std::string shownName = QuotedName(name);
    TFindingLines lines(shownName, options.MaxFindings);
    TSummaryOptions summaryOptions;
    summaryOptions.Characters = options.Characters;
    summaryOptions.Listener = options.MaxFindings > 0 ? &lines : nullptr;
    summaryOptions.ListenedCodes = ~options.AllowedCodes;
    // Beyond the findings listed only their number counts.
    summaryOptions.CodeCounting =
        (options.AllowedCodes & ~kAlwaysCounted) != 0 ? TCodeCounting::Each : TCodeCounting::Total;
    TInputSummary summary(summaryOptions);
    // Opens the complaint in the handler below, so it has to change before the operation it
    // describes.
    std::string step = "Cannot open ";
    try {
        TInputFile input = name == "-" ? TInputFile::StandardInput() : TInputFile(name);
        // Its findings would be read back as new ones, without end.
        if (report && input.RegularFile() == report) {
            Complain(shownName + ": standard output writes into it, so it is not checked");
            return kExitFailure;
        }
        step = "Cannot read ";
        for (auto chunk = input.Read(); !chunk.empty(); chunk = input.Read()) {
            summary.Feed(chunk);
        }
        input.Close();
    } catch (const TFileError& failure) {
        Complain(WithTrailingNameQuoted(step + name, {name}),
                 failure.Reason() != 0 ? ReasonText(failure.Reason()) : failure.what());
        return kExitFailure;
    }
    summary.Finish();
    const std::uint64_t count = FindingCount(summary.Figures(), options);
    // The test also keeps the unsigned subtraction from wrapping. With 250 findings and a limit of
    // 100 the line tells of 150 more; with a limit of 0 it tells of all 250.
    if (count > lines.Listed()) {
        const std::uint64_t more = count - lines.Listed();
        WriteText(stdout, shownName + ": " + GroupedNumber(more) + " more finding" +
                              (more == 1 ? "" : "s") + "\n");
    }
    return count > 0 ? kExitNotice : kExitSuccess;
}

} // namespace

// For "9,13" the first item ends at the comma and the second at the clamped end of the list, which
// sets bits 9 and 13. As `start` may equal the size, the empty item after a trailing comma is
// looked up too, not skipped.
std::optional<std::uint32_t> AllowedCodes(std::string_view list) {
    std::uint32_t allowed = 0;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const auto code = CodeByNumberOrName(list.substr(start, end - start));
        if (!code) {
            return std::nullopt;
        }
        allowed |= std::uint32_t{1} << *code;
        start = end + 1;
    }
    return allowed;
}

int CheckFiles(const std::vector<std::string>& names, const TCheckOptions& options) {
    // An empty value switches off the test in CheckFile, where two empty optionals would otherwise
    // compare equal.
    const std::optional<TFileIdentity> report = StandardOutputFile();
    int status = kExitSuccess;
    for (const std::string& name : names) {
        // The worst result wins, which relies on the exit statuses rising from success over notice
        // to failure.
        status = std::max(status, CheckFile(name, options, report));
    }
    return status;
}

} // namespace kestrand
