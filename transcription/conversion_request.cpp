#include "transcription/conversion_request.h"

#include "transcription/input_file.h"
#include "transcription/output_file.h"
#include "transcription/path_names.h"
#include "transcription/transcriber.h"

#include <optional>

namespace kestrand {

namespace {

std::optional<TNotice> FirstProblem(const TConversionRequest& request, TStandardStreams streams) {
    if (!streams.Input && !FileExists(request.InputName)) {
        return TNotice{TNoticeKind::Error, "Could not open input file " + request.InputName,
                       TField::InputFilename};
    }
    if (request.OutputName.empty()) {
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
    // Links are checked too: replacing a link to the input would destroy the input.
    if (!streams.Input && !streams.Output &&
        (FullPath(request.InputName) == FullPath(request.OutputName) ||
         SameExistingFile(request.InputName, request.OutputName))) {
        return TNotice{TNoticeKind::Error,
                       "Input file name and output file name must not be identical.",
                       TField::InputFilename};
    }
    return std::nullopt;
}

} // namespace

TNotice RunConversion(const TConversionRequest& request, TStandardStreams streams) {
    if (auto problem = FirstProblem(request, streams)) {
        return *problem;
    }
    TInputFile input = streams.Input ? TInputFile::StandardInput() : TInputFile(request.InputName);
    TOutputFile output =
        streams.Output ? TOutputFile::StandardOutput() : TOutputFile(request.OutputName);
    Transcribe(input, request.Before, request.After, output);
    input.Close();
    output.Commit();
    return {TNoticeKind::Information, "Done.", TField::None};
}

} // namespace kestrand
