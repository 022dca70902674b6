#pragma once

#include "frontend/conversion_outcome.h"

#include <chrono>

class QWidget;

namespace kestrand {

class TModalRunner;

struct TBackgroundResult {
    TConversionOutcome Outcome;
    // Esc or the close control was used on the window while the conversion ran: the
    // conversion was cancelled, and the window should close now.
    bool CloseRequested = false;
};

// How long a conversion runs before its progress window shows; shorter ones show none.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

// Runs a conversion on a thread of its own and waits for it in an event loop, so `window`
// repaints and answers the window manager meanwhile but takes no input. A progress window
// (run through `runner`) shows after kProgressDelay; its Cancel, Esc in it, and Esc or the
// close control on `window` cancel the conversion. Returns on the window's thread once the
// conversion thread has ended.
TBackgroundResult ConvertInBackground(const TConversionRequest& request, QWidget& window,
                                      TModalRunner& runner);

} // namespace kestrand
