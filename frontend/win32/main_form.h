#pragma once

#include "frontend/outcome.h"
#include "frontend/win32/conversion_task.h"
#include "frontend/win32/progress_window.h"
#include "frontend/win32/prompts.h"
#include "frontend/win32/window.h"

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
class TMainForm final : public TWindow {
public:
    explicit TMainForm(TPrompts& prompts);
    ~TMainForm();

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
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Shown, and the window goes on.
    void Failed(const std::exception& failure) override;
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
    std::array<HWND, kControlCount> controls_{};
    TFont font_;
    TFont promptFont_;
    TFont buttonFont_;
    HWND lastFocus_ = nullptr;
    std::unique_ptr<TConversionTask> task_;
    std::unique_ptr<TProgressWindow> progress_;
    bool closeWhenStopped_ = false;
};

} // namespace kestrand
