/*
 * Shows a running conversion in a popup centred over its owner. The constructor builds the window,
 * font and controls at the owner's scale; from then on a timer calls Refresh, which reads the
 * monitor, passes its figures through report_ and puts the resulting position and text into the
 * controls. The Cancel button, Esc and the close box all end in cancel_ and do not close the
 * window themselves; the destructor does that.
 */
#include "frontend/win32/progress_window.h"

#include "transcription/utf16.h"

#include <algorithm>
#include <commctrl.h>
#include <shlwapi.h>
#include <utility>

namespace kestrand {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMilliseconds = 100;
constexpr int kWidth = 360; // client area at 96 dots per inch
constexpr int kHeight = 128;

// Handed to report_ in the constructor as its way of writing byte counts, so sizes read as the
// system's shell formats them.
std::string DataSize(std::uint64_t bytes) {
    wchar_t text[32];
    ::StrFormatByteSizeW(static_cast<LONGLONG>(bytes), text, std::size(text));
    return ToUtf8(text);
}

} // namespace

TProgressWindow::TProgressWindow(HWND owner, const std::wstring& inputName,
                                 const TConversionMonitor& monitor, std::function<void()> cancel,
                                 std::function<void(const std::exception&)> failed)
    : monitor_(monitor), cancel_(std::move(cancel)), failed_(std::move(failed)), report_(DataSize) {
    const UINT dpi = ::GetDpiForWindow(owner);
    // Sizes below are given for 96 dots per inch; at 144, a width of 360 becomes 540.
    const auto scaled = [dpi](int pixels) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); };
    RECT frame{0, 0, scaled(kWidth), scaled(kHeight)};
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    ::AdjustWindowRectExForDpi(&frame, kStyle, FALSE, WS_EX_DLGMODALFRAME, dpi);
    RECT ownerFrame;
    ::GetWindowRect(owner, &ownerFrame);
    // The adjustment grows the client rectangle outwards, so its left and top can be negative and
    // only the differences give the size. With an owner from 100 to 900 and a width of 376, left
    // is (1000 - 376) / 2 = 312, which leaves 212 on either side.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (ownerFrame.left + ownerFrame.right - width) / 2;
    const int top = (ownerFrame.top + ownerFrame.bottom - height) / 2;
    Create(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, L"KestrandProgress", L"Converting", kStyle,
           {left, top, left + width, top + height}, owner);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    // WM_SETFONT does not pass ownership to a control, so the font must outlive them all: the
    // destructor's body destroys the window before the members go.
    font_ = TFont(::CreateFontIndirectW(&metrics.lfMessageFont));
    const auto child = [&](const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y,
                           int w, int h, int id) {
        HWND control =
            ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, scaled(x), scaled(y),
                              scaled(w), scaled(h), window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
        return control;
    };
    child(L"STATIC", inputName.c_str(), SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 12, 12, 336, 20,
          0);
    bar_ = child(PROGRESS_CLASSW, L"", 0, 12, 38, 336, 18, 0);
    done_ = child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 12, 64, 336, 20, 0);
    const HWND button =
        child(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 273, 92, 75, 25, IDCANCEL);
    ::SetTimer(window_, kRefreshTimer, kRefreshMilliseconds, nullptr);
    // Fills the bar and the text while the window is still hidden, instead of leaving them empty
    // until the first tick.
    Refresh();
    ::ShowWindow(window_, SW_SHOW);
    ::SetFocus(button);
}

TProgressWindow::~TProgressWindow() {
    Destroy();
}

bool TProgressWindow::PreTranslate(MSG& message) {
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) {
        return false;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        cancel_();
        return true;
    }
    return ::IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT TProgressWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        Refresh();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            cancel_();
        }
        return 0;
    case WM_CLOSE:
        cancel_();
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

void TProgressWindow::Refresh() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const TProgressReport::TView view =
        report_.Next(monitor_.BytesRead(), monitor_.Total(), monitor_.WaitingFor(), seconds);
    const LONG_PTR style = ::GetWindowLongPtrW(bar_, GWL_STYLE);
    // Tests whether there is a step, not its value, so step 0 still gives a measured bar. Without
    // one the bar runs as a marquee, started only when the style is not yet set, so that later
    // ticks leave the animation alone.
    if (view.BarStep) {
        ::SetWindowLongPtrW(bar_, GWL_STYLE, style & ~PBS_MARQUEE);
        ::SendMessageW(bar_, PBM_SETRANGE32, 0, TProgressReport::kBarSteps);
        ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(*view.BarStep), 0);
    } else if ((style & PBS_MARQUEE) == 0) {
        ::SetWindowLongPtrW(bar_, GWL_STYLE, style | PBS_MARQUEE);
        ::SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 0);
    }
    ::SetWindowTextW(done_, ToUtf16(view.Text).c_str());
}

} // namespace kestrand
