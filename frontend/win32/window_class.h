#pragma once

#include <windows.h>

namespace kestrand {

// The name of a window class of this program's, registered on first use with `procedure`,
// the arrow cursor and the dialog colour.
const wchar_t* RegisteredClass(const wchar_t* name, WNDPROC procedure);

// The object a window of ours was created for (CreateWindowExW's last argument), kept with
// the window from its first message on; null before.
template <class T> T* WindowObject(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    return reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace kestrand
