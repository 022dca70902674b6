/*
 * Ties a system window to a C++ object. Create registers the class if needed and passes the object
 * to CreateWindowExW; Procedure stores that pointer in the window at WM_NCCREATE and uses it to
 * send later messages to OnMessage, with exceptions derived from std::exception going to Failed.
 */
#include "frontend/win32/window.h"

#include <stdexcept>
#include <utility>

namespace kestrand {

namespace {

const wchar_t* RegisteredClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!::GetClassInfoExW(instance, name, &existing)) {
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        kind.lpfnWndProc = procedure;
        kind.hInstance = instance;
        kind.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        kind.lpszClassName = name;
        kind.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
        ::RegisterClassExW(&kind);
    }
    return name;
}

} // namespace

void TWindow::Create(DWORD extendedStyle, const wchar_t* className, const wchar_t* title,
                     DWORD style, const RECT& frame, HWND owner) {
    // window_ is set only when CreateWindowExW returns, so messages sent during creation,
    // WM_CREATE among them, get default handling and never reach OnMessage. The cast matters
    // because Procedure reads the untyped pointer back as a TWindow.
    window_ =
        ::CreateWindowExW(extendedStyle, RegisteredClass(className, Procedure), title, style,
                          frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                          owner, nullptr, ::GetModuleHandleW(nullptr), static_cast<TWindow*>(this));
    // A class that failed to register also shows up here, as creation then fails.
    if (window_ == nullptr) {
        throw std::runtime_error("The window could not be created");
    }
}

void TWindow::Destroy() {
    // Covers both a window never created and one already destroyed.
    if (::IsWindow(window_)) {
        ::DestroyWindow(window_);
    }
}

LRESULT CALLBACK TWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object a window was created for (CreateWindowExW's last argument), kept with the
    // window from its first message on.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<TWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages arrive even before WM_NCCREATE, when no object is stored yet.
    if (self == nullptr || self->window_ == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (const std::exception& failure) {
        self->Failed(failure);
    }
    return 0;
}

} // namespace kestrand
