#pragma once

#include "transcription/byte_sink.h"
#include "transcription/conversion_monitor.h"

#include <functional>
#include <memory>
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

// Lets the command line read standard input or write standard output in place of a named
// file; the checks on that name are skipped.
struct TStandardStreams {
    bool Input = false;
    bool Output = false;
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

// Puts a filter in front of the output, which the transcribed bytes then pass through.
using TMakeFilter = std::function<std::unique_ptr<TFilterSink>(TByteSink& output)>;

// Checks the request and, when nothing is wrong, converts the input into the output. A problem
// with the request comes back as a notice before any file is touched; a failure of the files
// themselves is raised as TFileError. With a monitor, another thread can follow the conversion
// and cancel it (TConversionCancelled); with `makeFilter`, the bytes pass its filter.
TNotice RunConversion(const TConversionRequest& request, TStandardStreams streams = {},
                      TConversionMonitor* monitor = nullptr, const TMakeFilter& makeFilter = {});

} // namespace kestrand
