#pragma once

#include "frontend/progress_report.h"
#include "transcription/conversion_monitor.h"

#include <chrono>
#include <functional>
#include <string>
#include <windows.h>

namespace kestrand {

// Shows how far a conversion is, or what it waits for, with a Cancel button (Esc too); owned
// by the main window. It goes with the object.
class TProgressWindow {
public:
    TProgressWindow(HWND owner, const std::wstring& inputName, const TConversionMonitor& monitor,
                    std::function<void()> cancel);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    HWND Handle() const { return window_; }
    // For the message loop: Esc and the dialog keys of this window; true when taken.
    bool PreTranslate(MSG& message);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Refresh();

    const TConversionMonitor& monitor_;
    std::function<void()> cancel_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    TProgressReport report_;
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    HWND done_ = nullptr;
    HFONT font_ = nullptr;
};

} // namespace kestrand
