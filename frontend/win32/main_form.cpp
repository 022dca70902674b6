/*
 * Runs the main window: it creates the controls from one design table, routes keys and messages to
 * actions, and drives one conversion at a time. OKButtonClick copies the fields into a request,
 * starts the task and disables the controls; the task's thread reports back only by a posted
 * message, which ConversionFinished handles on the window's own thread. A timer brings up the
 * progress window if the task is still running by then. Closing during a conversion only asks it
 * to cancel, and the window is destroyed once the task has ended.
 */
#include "frontend/win32/main_form.h"

#include "transcription/utf16.h"

#include <cwctype>
#include <exception>
#include <shellapi.h>

namespace kestrand {

namespace {

// Lies in the range from WM_APP up, which Windows leaves to applications, so it cannot clash with
// a system message.
constexpr UINT kConversionFinished = WM_APP + 1;
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressDelayMilliseconds = 500;
constexpr int kFirstId = 100;
// In characters, for each of the two marker fields.
constexpr int kMarkerLimit = 4;
// The design, at 96 dots per inch.
constexpr int kClientWidth = 522;
constexpr int kClientHeight = 173;
constexpr POINT kDesignedPosition{192, 107};
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

enum class TFontKind { Window, Prompt, Button };

struct TDesign {
    const wchar_t* Kind;
    const wchar_t* Text;
    RECT Bounds; // left, top, right, bottom
    TFontKind Font;
    DWORD Style;
};

constexpr DWORD kEdit = WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;

// In creation order, which is the tab order and the order mnemonics are offered in.
constexpr std::array<TDesign, kControlCount> kDesign{{
    {L"STATIC", L"Name of &input file:", {8, 18, 126, 38}, TFontKind::Prompt, SS_LEFT},
    {L"STATIC", L"Name of &output file:", {8, 56, 134, 76}, TFontKind::Prompt, SS_LEFT},
    {L"STATIC", L"String &before Ansi Code:", {8, 96, 165, 116}, TFontKind::Prompt, SS_LEFT},
    {L"STATIC", L"String &after Ansi Code:", {8, 128, 152, 148}, TFontKind::Prompt, SS_LEFT},
    {L"EDIT", L"", {160, 18, 433, 39}, TFontKind::Window, kEdit},
    {L"EDIT", L"", {160, 56, 433, 77}, TFontKind::Window, kEdit},
    {L"EDIT", L"<#", {160, 94, 217, 115}, TFontKind::Window, kEdit},
    {L"EDIT", L"#>", {160, 128, 217, 149}, TFontKind::Window, kEdit},
    {L"BUTTON", L"&Search...", {448, 16, 513, 41}, TFontKind::Button, kButton},
    {L"BUTTON", L"Sea&rch...", {448, 54, 513, 79}, TFontKind::Button, kButton},
    {L"BUTTON", L"&OK", {368, 136, 433, 161}, TFontKind::Button, kButton},
    {L"BUTTON", L"&Cancel", {448, 136, 513, 161}, TFontKind::Button, kButton},
}};

constexpr std::size_t Index(TControl control) {
    return static_cast<std::size_t>(control);
}

// Identifiers follow the position in kDesign: the first entry gets 100, the next 101. Cancel alone
// takes the standard IDCANCEL, the identifier dialog handling uses for cancelling.
int IdOf(TControl control) {
    return control == TControl::CancelButton ? IDCANCEL : kFirstId + static_cast<int>(control);
}

// The letter after "&", in lower case; 0 for none.
wchar_t MnemonicOf(const wchar_t* text) {
    // "Sea&rch..." gives 'r', while "&Search..." gives 's', which keeps the two buttons apart.
    for (const wchar_t* at = text; *at != L'\0'; ++at) {
        if (*at == L'&' && at[1] != L'\0') {
            return static_cast<wchar_t>(std::towlower(at[1]));
        }
    }
    return 0;
}

std::wstring TextOf(HWND control) {
    // The extra place is for the terminating null that GetWindowTextW writes. The reported length
    // may exceed the real one, so the string is then cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ProgramName() {
    wchar_t path[MAX_PATH];
    std::wstring name(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH));
    // Leaves the bare file name: a path ending in "\kestrand.exe" gives "kestrand". Without any
    // separator find_last_of returns npos, and adding 1 wraps to 0, which keeps the whole name.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return ToUtf8(name.substr(0, name.rfind(L'.')));
}

HFONT DesignFont(int pixels, int weight, UINT dpi) {
    // A negative height asks for the character height without internal leading. The design's 13
    // pixels become -26 at 192 dots per inch.
    return ::CreateFontW(-::MulDiv(pixels, static_cast<int>(dpi), 96), 0, 0, 0, weight, FALSE,
                         FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

} // namespace

TMainForm::TMainForm(TPrompts& prompts) : prompts_(prompts), applicationName_(ProgramName()) {
    // Starts as the client area and grows to the outer frame, which makes left and top negative.
    // Subtracting them in the offset puts the frame's corner, not the client area's, at the
    // designed position.
    RECT frame{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExtendedStyle, 96);
    ::OffsetRect(&frame, kDesignedPosition.x - frame.left, kDesignedPosition.y - frame.top);
    Create(kExtendedStyle, L"KestrandMainForm", L"Kestrand", kStyle, frame, nullptr);
    // The loop index serves as position in kDesign, as TControl value and as place in controls_,
    // so the three orders must agree. The controls start without size; Layout places them.
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const TDesign& design = kDesign[i];
        controls_[i] = ::CreateWindowExW(
            std::wstring_view(design.Kind) == L"EDIT" ? WS_EX_CLIENTEDGE : 0, design.Kind,
            design.Text, WS_CHILD | WS_VISIBLE | design.Style, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(static_cast<TControl>(i)))), nullptr,
            nullptr);
    }
    for (const TControl marker : {TControl::BeforeCtrl, TControl::AfterCtrl}) {
        ::SendMessageW(Control(marker), EM_LIMITTEXT, kMarkerLimit, 0);
    }
    Layout(::GetDpiForWindow(window_));
    lastFocus_ = Control(TControl::InputFilename);
}

TMainForm::~TMainForm() {
    // The order matters: the progress window reads the task's monitor, so it goes first. Dropping
    // the task then cancels the conversion and waits for its thread, all before the window itself
    // is given up.
    progress_.reset();
    task_.reset();
    Destroy();
}

namespace {

// A name put into a field shows its end, the file's own name, when the whole does not fit.
void ShowName(HWND field, const std::wstring& name) {
    ::SetWindowTextW(field, name.c_str());
    // Start and end of the selection are equal, so nothing is selected and only the caret moves;
    // scrolling to it brings the end into view.
    const auto end = static_cast<WPARAM>(name.size());
    ::SendMessageW(field, EM_SETSEL, end, static_cast<LPARAM>(end));
    ::SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

} // namespace

void TMainForm::SetInputFile(const std::wstring& name) {
    ShowName(Control(TControl::InputFilename), name);
}

// Places the window and its controls for `dpi`, the design scaled.
void TMainForm::Layout(UINT dpi) {
    // Works from the 96 dpi design each time, not from the current size, so rounding does not
    // build up over repeated changes. A width of 522 becomes 783 at 144 dots per inch.
    const auto scaled = [dpi](LONG pixels) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); };
    TFont font(DesignFont(11, FW_NORMAL, dpi));
    TFont promptFont(DesignFont(13, FW_NORMAL, dpi));
    TFont buttonFont(DesignFont(11, FW_BOLD, dpi));
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const RECT& bounds = kDesign[i].Bounds;
        const HFONT controlFont = kDesign[i].Font == TFontKind::Prompt   ? promptFont.Get()
                                  : kDesign[i].Font == TFontKind::Button ? buttonFont.Get()
                                                                         : font.Get();
        ::MoveWindow(controls_[i], scaled(bounds.left), scaled(bounds.top),
                     scaled(bounds.right - bounds.left), scaled(bounds.bottom - bounds.top), FALSE);
        ::SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(controlFont), TRUE);
    }
    // The old fonts go, with the locals, only now that no control uses them.
    font_ = std::move(font);
    promptFont_ = std::move(promptFont);
    buttonFont_ = std::move(buttonFont);
    // The client area is scaled, and the frame for the same dpi is added around it, as borders and
    // caption need not grow in exact proportion.
    RECT frame{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
    ::AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExtendedStyle, dpi);
    ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window_, nullptr, TRUE);
}

bool TMainForm::PreTranslate(MSG& message) {
    // The progress window sees each message first, so its keys are not taken for the main
    // window's.
    if (progress_ && progress_->PreTranslate(message)) {
        return true;
    }
    // Messages for other windows, or for none, go back to the loop for normal dispatch.
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) {
        return false;
    }
    const HWND focus = ::GetFocus();
    // Zero stands for no button, as no identifier given by IdOf is 0.
    int focusedButton = 0;
    for (const TControl button : {TControl::SelInputFileButton, TControl::SelOutputFileButton,
                                  TControl::OKButton, TControl::CancelButton}) {
        if (focus == Control(button)) {
            focusedButton = IdOf(button);
        }
    }
    switch (message.message) {
    case WM_KEYDOWN:
        // Handled before IsDialogMessageW can see the key, so Esc goes straight to Close, which
        // also works during a conversion when the Cancel button is disabled.
        if (message.wParam == VK_ESCAPE) {
            Close();
            return true;
        }
        if (message.wParam == VK_RETURN) {
            // No button is the default: Enter presses only the button that has the focus.
            if (focusedButton != 0) {
                Command(focusedButton);
            }
            // Also taken when no button has the focus, so Enter in a field does nothing.
            return true;
        }
        break;
    case WM_SYSCHAR:
        // Alt with a letter arrives here. The direct return keeps IsDialogMessageW from making its
        // own mnemonic search; an unclaimed character goes on to normal dispatch.
        return TakeMnemonic(static_cast<wchar_t>(message.wParam));
    case WM_CHAR:
        // On a button a letter alone is its mnemonic, as in every dialog.
        if (focusedButton != 0) {
            return TakeMnemonic(static_cast<wchar_t>(message.wParam));
        }
        break;
    default:
        break;
    }
    // What is left, such as Tab between the controls, gets the standard dialog handling.
    return ::IsDialogMessageW(window_, &message) != FALSE;
}

// The first control in creation order whose text claims the letter takes it: a prompt gives
// the focus to its field, a button is pressed. So "&OK" never takes O from "&output".
bool TMainForm::TakeMnemonic(wchar_t letter) {
    // Reported as taken, so that the letter does not go on to other handling while the controls
    // are disabled.
    if (Busy()) {
        return true;
    }
    const auto lower = static_cast<wchar_t>(std::towlower(letter));
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (MnemonicOf(kDesign[i].Text) != lower) {
            continue;
        }
        const auto control = static_cast<TControl>(i);
        if (control <= TControl::StaticText4) {
            // Prompts and fields stand in the same order, so the prompt at position 1, for the
            // output name, leads to the second field. A control inserted among them would shift
            // this pairing.
            const HWND field = controls_[i + Index(TControl::InputFilename)];
            ::SetFocus(field);
            ::SendMessageW(field, EM_SETSEL, 0, -1);
        } else {
            Command(IdOf(control));
        }
        return true;
    }
    return false;
}

void TMainForm::Failed(const std::exception& failure) {
    prompts_.Show(window_, FailureMessage(applicationName_, failure.what()));
}

LRESULT TMainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Edit controls send their notifications by WM_COMMAND too; the check on the high word
        // leaves those out.
        if (HIWORD(wParam) == BN_CLICKED) {
            Command(LOWORD(wParam));
        }
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    // The quit message ends the loop in wWinMain, with 0 as the exit status.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        // The focus comes back to where it was, as in a dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            // If the focus is on none of this window's controls, the control remembered earlier is
            // kept.
            if (const HWND focus = ::GetFocus(); ::IsChild(window_, focus)) {
                lastFocus_ = focus;
            }
        } else if (lastFocus_ != nullptr && ::IsWindowEnabled(lastFocus_)) {
            ::SetFocus(lastFocus_);
        }
        return 0;
    case WM_TIMER:
        // A window timer repeats until it is killed. Left running, it would rebuild the progress
        // window every 500 milliseconds.
        if (wParam == kProgressTimer) {
            ::KillTimer(window_, kProgressTimer);
            ShowProgress();
        }
        return 0;
    case kConversionFinished:
        ConversionFinished();
        return 0;
    case WM_DROPFILES:
        Drop(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DPICHANGED: {
        // Layout sets the size from the design; the rectangle Windows suggests is applied
        // afterwards and so decides the final position and size.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        Layout(HIWORD(wParam));
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SETCURSOR:
        // Only over the client area, so borders and caption keep their usual cursors. Returning
        // TRUE ends the cursor handling, so the arrow is not set again.
        if (Busy() && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return Default(message, wParam, lParam);
}

// Clicks, Enter and mnemonics all end here, so a button acts the same however it is pressed.
// Unknown identifiers are ignored.
void TMainForm::Command(int id) {
    if (id == IdOf(TControl::SelInputFileButton)) {
        SelInputFileButtonClick();
    } else if (id == IdOf(TControl::SelOutputFileButton)) {
        SelOutputFileButtonClick();
    } else if (id == IdOf(TControl::OKButton)) {
        OKButtonClick();
    } else if (id == IdOf(TControl::CancelButton)) {
        CancelButtonClick();
    }
}

void TMainForm::SelInputFileButtonClick() {
    // When the chooser gives no name, the field keeps its text.
    if (const auto chosen = prompts_.ChooseInput(window_)) {
        ShowName(Control(TControl::InputFilename), *chosen);
    }
}

void TMainForm::SelOutputFileButtonClick() {
    if (const auto chosen = prompts_.ChooseOutput(window_)) {
        ShowName(Control(TControl::Outputfilename), *chosen);
    }
}

void TMainForm::CancelButtonClick() {
    Close();
}

// While a conversion runs, closing cancels it first; the window closes once it has stopped.
void TMainForm::Close() {
    if (Busy()) {
        // The flag tells ConversionFinished to destroy the window. Until then the window must live
        // on, as the task's message is posted to it.
        closeWhenStopped_ = true;
        task_->Cancel();
        return;
    }
    ::DestroyWindow(window_);
}

void TMainForm::OKButtonClick() {
    if (Busy()) {
        return;
    }
    // The texts are copied here on the window's thread, so the conversion needs no access to the
    // controls.
    TConversionRequest request{ToUtf8(TextOf(Control(TControl::InputFilename))),
                               ToUtf8(TextOf(Control(TControl::Outputfilename))),
                               ToUtf8(TextOf(Control(TControl::BeforeCtrl))),
                               ToUtf8(TextOf(Control(TControl::AfterCtrl)))};
    // Noted before SetBusy disables the controls, so that ConversionFinished can restore it.
    lastFocus_ = ::GetFocus();
    // A very short conversion may post its message before this method returns. The message waits
    // in the queue until the loop runs again, when the controls are disabled and the timer is set.
    task_ = std::make_unique<TConversionTask>(std::move(request), window_, kConversionFinished);
    SetBusy(true);
    ::SetTimer(window_, kProgressTimer, kProgressDelayMilliseconds, nullptr);
}

void TMainForm::ShowProgress() {
    // Killing a timer does not remove a tick already in the queue, so one may arrive after the
    // task is gone.
    if (Busy()) {
        progress_ = std::make_unique<TProgressWindow>(
            window_, TextOf(Control(TControl::InputFilename)), task_->Monitor(),
            [this] { task_->Cancel(); },
            [this](const std::exception& failure) { Failed(failure); });
    }
}

void TMainForm::ConversionFinished() {
    ::KillTimer(window_, kProgressTimer);
    // The progress window refers to the task's monitor and must be gone before the task is.
    progress_.reset();
    const TConversionOutcome outcome = task_->TakeOutcome();
    task_.reset();
    // Must come before the focus is restored, as a disabled control does not take keyboard input.
    SetBusy(false);
    // A close requested during the conversion wins: the window goes without showing how the
    // conversion ended.
    if (closeWhenStopped_) {
        ::DestroyWindow(window_);
        return;
    }
    if (lastFocus_ != nullptr) {
        ::SetFocus(lastFocus_);
    }
    if (const auto message = MessageAfter(outcome, applicationName_)) {
        ShowAndMoveFocus(*message);
    }
}

// The controls go grey while a conversion runs, so nothing seems to take input that does not.
void TMainForm::SetBusy(bool busy) {
    // Starts at the first field, so the prompts before it keep their normal look.
    for (std::size_t i = Index(TControl::InputFilename); i < kControlCount; ++i) {
        ::EnableWindow(controls_[i], busy ? FALSE : TRUE);
    }
}

void TMainForm::ShowAndMoveFocus(const TMessage& message) {
    prompts_.Show(window_, message);
    HWND field = nullptr;
    switch (message.Focus) {
    case TField::InputFilename:
        field = Control(TControl::InputFilename);
        break;
    case TField::Outputfilename:
        field = Control(TControl::Outputfilename);
        break;
    case TField::BeforeCtrl:
        field = Control(TControl::BeforeCtrl);
        break;
    case TField::AfterCtrl:
        field = Control(TControl::AfterCtrl);
        break;
    case TField::None:
        // The focus stays where ConversionFinished put it.
        return;
    }
    ::SetFocus(field);
    // Whatever was selected there before would be replaced by the next key.
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(field));
    ::SendMessageW(field, EM_SETSEL, end, static_cast<LPARAM>(end));
}

// A file dropped on the output field is the output; anywhere else, the input.
void TMainForm::Drop(HDROP drop) {
    POINT at{};
    ::DragQueryPoint(drop, &at);
    // Without a buffer the call returns the length, not counting the terminating null, hence the
    // extra place below. Only the first of several dropped files is used.
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    name.resize(::DragQueryFileW(drop, 0, name.data(), length + 1));
    ::DragFinish(drop);
    // Checked only after DragFinish, so the drop's memory is released even when the drop is
    // ignored.
    if (Busy() || name.empty()) {
        return;
    }
    // The drop point is in client coordinates, which this call expects, so it needs no conversion.
    const HWND target = ::ChildWindowFromPointEx(window_, at, CWP_SKIPINVISIBLE);
    const TControl field = target == Control(TControl::Outputfilename) ? TControl::Outputfilename
                                                                       : TControl::InputFilename;
    ShowName(Control(field), name);
}

} // namespace kestrand
