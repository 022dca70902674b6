#pragma once

#include "transcription/byte_sink.h"
#include "transcription/conversion_monitor.h"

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

class TInputFile;
class TOutputFile;

// The checks of a request, in their fixed order; each gives the notice for its problem, before
// any file is touched. CheckRequest makes all of them for two named files; a caller that has a
// side open already (the command line's standard streams) makes those that apply, in the
// same order.
std::optional<TNotice> CheckInputExists(const std::string& inputName);
std::optional<TNotice> CheckOutputNamed(const std::string& outputName);
std::optional<TNotice> CheckMarkers(const TConversionRequest& request);
TNotice IdenticalFilesNotice();
std::optional<TNotice> CheckRequest(const TConversionRequest& request);

// Puts a filter in front of the output, which the transcribed bytes then pass through.
using TMakeFilter = std::function<std::unique_ptr<TFilterSink>(TByteSink& output)>;

// Converts the open input into the open output with the request's markers, then closes the
// input and commits the output: "Done.". Input and output that turn out to be one regular file
// give the identical-files notice instead, and nothing is written. A failure of the files is raised
// as TFileError. With a monitor, another thread can follow the conversion and cancel it
// (TConversionCancelled); with `makeFilter`, the bytes pass its filter.
TNotice Convert(TInputFile& input, TOutputFile& output, const TConversionRequest& request,
                TConversionMonitor* monitor = nullptr, const TMakeFilter& makeFilter = {});

// CheckRequest, then, when nothing is wrong, opens both named files and converts.
TNotice RunConversion(const TConversionRequest& request, TConversionMonitor* monitor = nullptr,
                      const TMakeFilter& makeFilter = {});

} // namespace kestrand
