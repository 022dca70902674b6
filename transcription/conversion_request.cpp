#include "transcription/conversion_request.h"

#include "transcription/input_file.h"
#include "transcription/output.h"
#include "transcription/path_names.h"
#include "transcription/transcriber.h"

#include <algorithm>
#include <optional>

namespace kestrand {

namespace {

TNotice IdenticalFilesNotice() {
    return {TNoticeKind::Error, "Input file name and output file name must not be identical.",
            TField::InputFilename};
}

static_assert(TTranscriber::kDefaultBufferSize == TInputFile::kBufferSize,
              "the transcriber's buffer holds one read of the input");

// Transcribes the whole of `source` into `sink`, which takes about half of `bufferSize` at a
// time, and summarises it into `summary` where there is one, with the codes and line ends
// counted and placed as they are marked.
void Transcribe(TInputFile& source, std::string_view before, std::string_view after,
                TByteSink& sink, std::size_t bufferSize, TInputSummary* summary) {
    TTranscriber transcriber(before, after, sink, bufferSize);
    if (summary != nullptr) {
        transcriber.CountCodes();
        source.WatchChunks([summary](std::string_view chunk) { summary->Feed(chunk); });
    }
    for (auto chunk = source.Read(); !chunk.empty(); chunk = source.Read()) {
        transcriber.Feed(chunk);
    }
    transcriber.Finish();
    if (summary != nullptr) {
        summary->Finish(transcriber.Marked());
    }
}

// Converts the open input into the open output.
TNotice Convert(TInputFile& input, TOutput& output, const TConversionRequest& request,
                const TConversionOptions& options) {
    if (input.RegularFile() && input.RegularFile() == output.Existing()) {
        return IdenticalFilesNotice();
    }
    const std::unique_ptr<TFilterSink> filter =
        options.MakeFilter ? options.MakeFilter(output) : nullptr;
    // Each write to a pipe of 512 KiB or more fills half of it, so the reader empties one half
    // while the next is transcribed; pieces much smaller than the pipe make the two sides take
    // turns. A pipe that stayed smaller gets the usual pieces, and memory stays small whatever
    // pipe a privileged reader made.
    constexpr std::size_t kLargestBuffer = std::size_t{1024} * 1024;
    Transcribe(input, request.Before, request.After,
               filter ? *filter : static_cast<TByteSink&>(output),
               std::clamp(output.PipeCapacity(), TTranscriber::kDefaultBufferSize, kLargestBuffer),
               options.Summary);
    if (filter) {
        filter->Finish();
    }
    input.Close();
    if (options.Monitor != nullptr) {
        options.Monitor->CheckCancelled(); // the last moment the earlier output is still whole
    }
    output.Commit();
    return {TNoticeKind::Information, "Done.", TField::None};
}

} // namespace

std::optional<TNotice> CheckRequest(const TConversionRequest& request, TSides sides) {
    const bool namedInput = sides.Input == TSide::Named;
    const bool namedOutput = sides.Output == TSide::Named;
    if (namedInput && !FileExists(request.InputName)) {
        return TNotice{TNoticeKind::Error, "Could not open input file " + request.InputName,
                       TField::InputFilename};
    }
    if (namedOutput && request.OutputName.empty()) {
        return TNotice{TNoticeKind::Warning, "Please enter output file name!",
                       TField::Outputfilename};
    }
    if (request.Before.empty()) {
        return TNotice{TNoticeKind::Warning, "Please enter String before Ansi Code!",
                       TField::BeforeCtrl};
    }
    if (request.After.empty()) {
        return TNotice{TNoticeKind::Warning, "Please enter String after Ansi Code!",
                       TField::AfterCtrl};
    }
    // Compared as the files the names lead to, where the kernel resolves them: the same
    // name, another spelling of it, a link or a hard link. Replacing a link to the input
    // would destroy the input.
    if (namedInput && namedOutput && SameExistingFile(request.InputName, request.OutputName)) {
        return IdenticalFilesNotice();
    }
    return std::nullopt;
}

TNotice RunConversion(const TConversionRequest& request, const TConversionOptions& options) {
    if (auto problem = CheckRequest(request, options.Sides)) {
        return *problem;
    }
    TConversionMonitor* const monitor = options.Monitor;
    TInputFile input = options.Sides.Input == TSide::Standard
                           ? TInputFile::StandardInput(monitor)
                           : TInputFile(request.InputName, monitor);
    const std::unique_ptr<TOutput> output =
        options.Sides.Output == TSide::Standard
            ? OpenStandardOutput(monitor)
            : OpenOutput(request.OutputName, TTemporaryKind::Anonymous, monitor);
    return Convert(input, *output, request, options);
}

} // namespace kestrand
