#include "transcription/conversion_request.h"

#include "transcription/input_file.h"
#include "transcription/output_file.h"
#include "transcription/path_names.h"
#include "transcription/transcriber.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrand {

namespace {

// The file a name or a standard stream denotes, if any.
std::optional<struct stat> Identity(const std::string& name, bool stream, int streamFd) {
    struct stat status;
    if (stream ? ::fstat(streamFd, &status) != 0 : ::stat(name.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

// Whether input and output are one file: by name, or through links of either kind. A
// standard stream counts when it is the same regular file (`f - >> f` would otherwise read
// its own output forever); a terminal or /dev/null may well be both.
bool SameFile(const TConversionRequest& request, TStandardStreams streams) {
    if (!streams.Input && !streams.Output) {
        return FullPath(request.InputName) == FullPath(request.OutputName) ||
               SameExistingFile(request.InputName, request.OutputName);
    }
    const auto input = Identity(request.InputName, streams.Input, STDIN_FILENO);
    const auto output = Identity(request.OutputName, streams.Output, STDOUT_FILENO);
    return input && output && S_ISREG(input->st_mode) && input->st_dev == output->st_dev &&
           input->st_ino == output->st_ino;
}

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
    if (SameFile(request, streams)) {
        return TNotice{TNoticeKind::Error,
                       "Input file name and output file name must not be identical.",
                       TField::InputFilename};
    }
    return std::nullopt;
}

} // namespace

TNotice RunConversion(const TConversionRequest& request, TStandardStreams streams,
                      TConversionMonitor* monitor, const TMakeFilter& makeFilter) {
    if (auto problem = FirstProblem(request, streams)) {
        return *problem;
    }
    TInputFile input =
        streams.Input ? TInputFile::StandardInput(monitor) : TInputFile(request.InputName, monitor);
    TOutputFile output =
        streams.Output ? TOutputFile::StandardOutput() : TOutputFile(request.OutputName);
    const std::unique_ptr<TFilterSink> filter = makeFilter ? makeFilter(output) : nullptr;
    Transcribe(input, request.Before, request.After,
               filter ? *filter : static_cast<TByteSink&>(output));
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

} // namespace kestrand
