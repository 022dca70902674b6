#pragma once

#include "transcription/byte_sink.h"
#include "transcription/conversion_monitor.h"
#include "transcription/input_summary.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrand {

// The four texts of one conversion exactly as the user gave them, bytes in the locale's
// encoding.
struct TConversionRequest {
    std::string InputName;
    std::string OutputName;
    std::string Before;
    std::string After;
};

enum class TNoticeKind { Warning, Error, Information };

// The field a notice sends the user back to.
enum class TField { None, InputFilename, Outputfilename, BeforeCtrl, AfterCtrl };

struct TNotice {
    TNoticeKind Kind;
    std::string Text;
    TField Focus;

    bool operator==(const TNotice&) const = default;
};

// Where each side of a conversion is: the named file of the request, or the process's own
// standard stream (the command line's `-`), which is never looked up by name.
enum class TSide { Named, Standard };
struct TSides {
    TSide Input = TSide::Named;
    TSide Output = TSide::Named;
};

// Checks the request in its fixed order and gives the notice for the first problem, before
// any file is touched: the input must exist, the output be named, both markers be given, and
// the two names must not lead to one file. A standard stream is not checked by name.
std::optional<TNotice> CheckRequest(const TConversionRequest& request, TSides sides = {});

// Puts a filter in front of the output, which the transcribed bytes then pass through.
using TMakeFilter = std::function<std::unique_ptr<TFilterSink>(TByteSink& output)>;

// What a conversion may do besides converting; each is left out by default.
struct TConversionOptions {
    // Lets another thread follow the conversion and cancel it (TConversionCancelled).
    TConversionMonitor* Monitor = nullptr;
    // The transcribed bytes pass this filter on their way to the output.
    TMakeFilter MakeFilter = {};
    TSides Sides = {};
    // Summarises the input as it is read, on the reading thread where it is read ahead (so a
    // listener of the summary's may be called there); finished when the conversion is done,
    // with the codes counted as the conversion marks them (so it need not count each itself).
    TInputSummary* Summary = nullptr;
};

// CheckRequest, then, when nothing is wrong, opens both sides, converts the input into the
// output with the request's markers, closes the input and commits the output: "Done.". Sides
// that turn out to be one regular file once opened (/dev/fd/3 leading to the input's own
// descriptor, standard output appended to the input) give the identical-files notice
// instead, and nothing is written. A failure of the files is raised as TFileError.
TNotice RunConversion(const TConversionRequest& request, const TConversionOptions& options = {});

// Why CheckRequest found no input file named `name`, for a program that shows the reason
// beside the notice: the system's code (a folder's included); 0 where none can be told.
int MissingInputReason(const std::string& name);

} // namespace kestrand
