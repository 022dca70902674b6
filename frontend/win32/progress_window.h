#pragma once

#include "frontend/progress_report.h"
#include "frontend/win32/window.h"
#include "transcription/conversion_monitor.h"

#include <chrono>
#include <functional>
#include <string>
#include <windows.h>

namespace kestrand {

// Shows how far a conversion is, or what it waits for, with a Cancel button (Esc too); owned
// by the main window. It goes with the object. A failure of its own goes to `failed`.
class TProgressWindow final : public TWindow {
public:
    TProgressWindow(HWND owner, const std::wstring& inputName, const TConversionMonitor& monitor,
                    std::function<void()> cancel,
                    std::function<void(const std::exception&)> failed);
    ~TProgressWindow();

    // For the message loop: Esc and the dialog keys of this window; true when taken.
    bool PreTranslate(MSG& message);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Failed(const std::exception& failure) override { failed_(failure); }
    void Refresh();

    const TConversionMonitor& monitor_;
    std::function<void()> cancel_;
    std::function<void(const std::exception&)> failed_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    TProgressReport report_;
    HWND bar_ = nullptr;
    HWND done_ = nullptr;
    TFont font_;
};

} // namespace kestrand
