#pragma once

#include "transcription/conversion_monitor.h"

#include <functional>

namespace kestrand {

// Makes `call`, a blocking read or write on the calling thread, end once the monitor is
// cancelled, whatever it waits for (a pipe with nothing to read, a reader that takes
// nothing): it then raises TConversionCancelled. Meanwhile the monitor shows that the
// conversion may be waiting for `other`, the process at the pipe's other end. Otherwise the
// call's result, with its last error. Without a monitor, just the call.
bool CallCancellably(TConversionMonitor* monitor, TWaitingFor other,
                     const std::function<bool()>& call);

} // namespace kestrand
