#pragma once

#include "transcription/conversion_request.h"

#include <string>
#include <variant>

namespace kestrand {

// A failure raised by a conversion, carried to the window's thread to be shown there.
struct TConversionFailure {
    std::string Text;
    int Reason = 0; // the errno behind it, 0 when there is none
};

// The user cancelled the conversion: nothing is shown.
struct TConversionCancelledByUser {};

// A notice, with a smaller line to show under it: "Done." gets the input's short summary.
struct TShownNotice {
    TNotice Notice;
    std::string Detail;
};

using TConversionOutcome =
    std::variant<TShownNotice, TConversionFailure, TConversionCancelledByUser>;

// Runs the conversion to its end on the calling thread, summarising its input in the same
// pass, and tells how it ended; never throws.
TConversionOutcome ConvertAndTell(const TConversionRequest& request, TConversionMonitor& monitor);

} // namespace kestrand
