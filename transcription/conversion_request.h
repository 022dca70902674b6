#pragma once

#include "transcription/conversion_monitor.h"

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

// Checks the request and, when nothing is wrong, converts the input into the output. A problem
// with the request comes back as a notice before any file is touched; a failure of the files
// themselves is raised as TFileError. With a monitor, another thread can follow the conversion
// and cancel it (TConversionCancelled).
TNotice RunConversion(const TConversionRequest& request, TStandardStreams streams = {},
                      TConversionMonitor* monitor = nullptr);

} // namespace kestrand
