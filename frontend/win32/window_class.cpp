/*
 * Registers a window class under a given name the first time it is asked for and hands the name
 * back, ready for CreateWindowExW.
 */
#include "frontend/win32/window_class.h"

namespace kestrand {

const wchar_t* RegisteredClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Once a name is registered, later calls leave the class as it is, and their `procedure` is
    // not used.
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

} // namespace kestrand
