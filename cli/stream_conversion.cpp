/*
 * Runs a conversion in which a standard stream may take the place of either named file. The
 * request is checked first; the input and output objects are made only when no check has returned
 * a notice, and Convert does the rest.
 */
#include "cli/stream_conversion.h"

#include "transcription/input_file.h"
#include "transcription/output_file.h"

#include <optional>

namespace kestrand {

namespace {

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
    // Needed for streams too, since the markers don't depend on either name. The first problem
    // found wins, so a bad input name hides a bad marker.
    if (auto problem = CheckMarkers(request)) {
        return problem;
    }
    return std::nullopt;
}

} // namespace

TNotice ConvertWithStandardStreams(const TConversionRequest& request, bool fromStandardInput,
                                   bool toStandardOutput, const TMakeFilter& makeFilter) {
    if (auto problem = FirstProblem(request, fromStandardInput, toStandardOutput)) {
        return *problem;
    }
    // With the flag set, the request's InputName is never looked at.
    TInputFile input =
        fromStandardInput ? TInputFile::StandardInput() : TInputFile(request.InputName);
    TOutputFile output =
        toStandardOutput ? TOutputFile::StandardOutput() : TOutputFile(request.OutputName);
    return Convert(input, output, request, nullptr, makeFilter);
}

} // namespace kestrand
