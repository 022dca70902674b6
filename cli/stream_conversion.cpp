#include "cli/stream_conversion.h"

#include "transcription/input_file.h"
#include "transcription/output_file.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrand {

namespace {

// The file a standard stream (when `stream` is one) or a name denotes, if any.
std::optional<struct stat> Identity(const std::string& name, std::optional<int> stream) {
    struct stat status;
    if (stream ? ::fstat(*stream, &status) != 0 : ::stat(name.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

std::optional<TNotice> FirstProblem(const TConversionRequest& request, bool fromStandardInput,
                                    bool toStandardOutput) {
    if (!fromStandardInput) {
        if (auto problem = CheckInputExists(request.InputName)) {
            return problem;
        }
    }
    if (!toStandardOutput) {
        if (auto problem = CheckOutputNamed(request.OutputName)) {
            return problem;
        }
    }
    if (auto problem = CheckMarkers(request)) {
        return problem;
    }
    const auto input = Identity(
        request.InputName, fromStandardInput ? std::optional<int>(STDIN_FILENO) : std::nullopt);
    const auto output = Identity(
        request.OutputName, toStandardOutput ? std::optional<int>(STDOUT_FILENO) : std::nullopt);
    if (input && output && S_ISREG(input->st_mode) && input->st_dev == output->st_dev &&
        input->st_ino == output->st_ino) {
        return IdenticalFilesNotice();
    }
    return std::nullopt;
}

} // namespace

TNotice ConvertWithStandardStreams(const TConversionRequest& request, bool fromStandardInput,
                                   bool toStandardOutput, const TMakeFilter& makeFilter) {
    if (auto problem = FirstProblem(request, fromStandardInput, toStandardOutput)) {
        return *problem;
    }
    TInputFile input =
        fromStandardInput ? TInputFile::StandardInput() : TInputFile(request.InputName);
    TOutputFile output =
        toStandardOutput ? TOutputFile::StandardOutput() : TOutputFile(request.OutputName);
    return Convert(input, output, request, nullptr, makeFilter);
}

} // namespace kestrand
