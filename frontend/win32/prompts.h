#pragma once

#include "frontend/outcome.h"

#include <optional>
#include <string>
#include <windows.h>

namespace kestrand {

// The modal windows the main window opens: message windows and the two file choosers. Behind
// this face so that tests can answer them.
class TPrompts {
public:
    virtual ~TPrompts() = default;

    // Shows the message modal to `owner` and returns once the user has closed it.
    virtual void Show(HWND owner, const TMessage& message) = 0;
    // The full name of the file chosen to read, or nothing when the user cancelled.
    virtual std::optional<std::wstring> ChooseInput(HWND owner) = 0;
    // The full name of the file chosen to write, or nothing when the user cancelled.
    virtual std::optional<std::wstring> ChooseOutput(HWND owner) = 0;
};

} // namespace kestrand
