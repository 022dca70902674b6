#include "transcription/conversion_request.h"

#include "transcription/input_file.h"
#include "transcription/output_file.h"
#include "transcription/path_names.h"
#include "transcription/transcriber.h"

#include <algorithm>
#include <optional>

namespace kestrand {

std::optional<TNotice> CheckInputExists(const std::string& inputName) {
    if (FileExists(inputName)) {
        return std::nullopt;
    }
    return TNotice{TNoticeKind::Error, "Could not open input file " + inputName,
                   TField::InputFilename};
}

std::optional<TNotice> CheckOutputNamed(const std::string& outputName) {
    if (!outputName.empty()) {
        return std::nullopt;
    }
    return TNotice{TNoticeKind::Warning, "Please enter output file name!", TField::Outputfilename};
}

std::optional<TNotice> CheckMarkers(const TConversionRequest& request) {
    if (request.Before.empty()) {
        return TNotice{TNoticeKind::Warning, "Please enter String before Ansi Code!",
                       TField::BeforeCtrl};
    }
    if (request.After.empty()) {
        return TNotice{TNoticeKind::Warning, "Please enter String after Ansi Code!",
                       TField::AfterCtrl};
    }
    return std::nullopt;
}

TNotice IdenticalFilesNotice() {
    return {TNoticeKind::Error, "Input file name and output file name must not be identical.",
            TField::InputFilename};
}

std::optional<TNotice> CheckRequest(const TConversionRequest& request) {
    if (auto problem = CheckInputExists(request.InputName)) {
        return problem;
    }
    if (auto problem = CheckOutputNamed(request.OutputName)) {
        return problem;
    }
    if (auto problem = CheckMarkers(request)) {
        return problem;
    }
    // Links are checked too: replacing a link to the input would destroy the input.
    if (FullPath(request.InputName) == FullPath(request.OutputName) ||
        SameExistingFile(request.InputName, request.OutputName)) {
        return IdenticalFilesNotice();
    }
    return std::nullopt;
}

TNotice Convert(TInputFile& input, TOutputFile& output, const TConversionRequest& request,
                TConversionMonitor* monitor, const TMakeFilter& makeFilter) {
    // The names looked different, but what was opened is one file: /dev/fd/3 may lead to the
    // input's own descriptor, standard output may be appended to the input.
    if (input.RegularFile() && input.RegularFile() == output.Existing()) {
        return IdenticalFilesNotice();
    }
    const std::unique_ptr<TFilterSink> filter = makeFilter ? makeFilter(output) : nullptr;
    // Each write to a pipe of 512 KiB or more fills half of it, so the reader empties one half
    // while the next is transcribed; pieces much smaller than the pipe make the two sides take
    // turns. A pipe that stayed smaller gets the usual pieces, and memory stays small whatever
    // pipe a privileged reader made.
    constexpr std::size_t kLargestBuffer = std::size_t{1024} * 1024;
    Transcribe(input, request.Before, request.After,
               filter ? *filter : static_cast<TByteSink&>(output),
               std::clamp(output.PipeCapacity(), TTranscriber::kDefaultBufferSize, kLargestBuffer));
    if (filter) {
        filter->Finish();
    }
    input.Close();
    if (monitor != nullptr) {
        monitor->CheckCancelled(); // the last moment the earlier output is still whole
    }
    output.Commit();
    return {TNoticeKind::Information, "Done.", TField::None};
}

TNotice RunConversion(const TConversionRequest& request, TConversionMonitor* monitor,
                      const TMakeFilter& makeFilter) {
    if (auto problem = CheckRequest(request)) {
        return *problem;
    }
    TInputFile input(request.InputName, monitor);
    TOutputFile output(request.OutputName);
    return Convert(input, output, request, monitor, makeFilter);
}

} // namespace kestrand
