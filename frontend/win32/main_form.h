#pragma once

#include "frontend/outcome.h"
#include "frontend/win32/conversion_task.h"
#include "frontend/win32/progress_window.h"
#include "frontend/win32/prompts.h"

#include <array>
#include <memory>
#include <string>
#include <windows.h>

namespace kestrand {

// The controls of the main window, in their creation and tab order.
enum class TControl {
    InputPrompt,
    OutputPrompt,
    BeforePrompt,
    StaticText4,
    InputFilename,
    Outputfilename,
    BeforeCtrl,
    AfterCtrl,
    SelInputFileButton,
    SelOutputFileButton,
    OKButton,
    CancelButton,
};
inline constexpr std::size_t kControlCount = 12;

// The one window: the four fields of a request, the two choosers, OK and Cancel. Closing it
// ends the message loop.
class TMainForm {
public:
    explicit TMainForm(TPrompts& prompts);
    ~TMainForm();
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    HWND Handle() const { return window_; }
    HWND Control(TControl control) const { return controls_[static_cast<std::size_t>(control)]; }
    bool Busy() const { return task_ != nullptr; }
    void SetInputFile(const std::wstring& name);

    // For the message loop, before a message is translated: the keys this window gives a
    // meaning of its own (mnemonics in their order, Esc, Enter on a button alone) and the
    // dialog keys; true when taken.
    bool PreTranslate(MSG& message);

    void SelInputFileButtonClick();
    void SelOutputFileButtonClick();
    void CancelButtonClick();
    void OKButtonClick();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id);
    void Layout(UINT dpi);
    bool TakeMnemonic(wchar_t letter);
    void ConversionFinished();
    void ShowProgress();
    void SetBusy(bool busy);
    void ShowAndMoveFocus(const TMessage& message);
    void Drop(HDROP drop);
    void Close();

    TPrompts& prompts_;
    std::string applicationName_;
    HWND window_ = nullptr;
    std::array<HWND, kControlCount> controls_{};
    HFONT font_ = nullptr;
    HFONT promptFont_ = nullptr;
    HFONT buttonFont_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::unique_ptr<TConversionTask> task_;
    std::unique_ptr<TProgressWindow> progress_;
    bool closeWhenStopped_ = false;
};

} // namespace kestrand
