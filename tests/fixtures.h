#pragma once

#include "transcription/conversion_monitor.h"
#include "transcription/conversion_request.h"

#include <future>
#include <string>

namespace kestrand::testing {

// What an output held before a conversion; a failure must leave it byte for byte.
inline const std::string kEarlierOutput = "the earlier output, which no failure may damage\n";
inline const TNotice kDone{TNoticeKind::Information, "Done.", TField::None};

// Users other than root, for files that belong to someone else and for running unprivileged.
constexpr unsigned kNobody = 65534;
constexpr unsigned kDaemon = 1;

// The failure a conversion raises, as "TEXT: REASON" (TEXT alone when it gives no reason), or
// "" when it raises none.
std::string FailureOf(const TConversionRequest& request);

// Runs a conversion with `monitor` on another thread. How it ended: "cancelled", its notice's
// text, or its failure as FailureOf gives it.
std::future<std::string> ConvertInBackground(const TConversionRequest& request,
                                             TConversionMonitor& monitor);

// Whether the monitor comes to show that the conversion waits for `what` within 10 seconds.
bool ComesToWaitFor(const TConversionMonitor& monitor, TWaitingFor what);

} // namespace kestrand::testing
