#pragma once

#include <exception>
#include <utility>
#include <windows.h>

namespace kestrand {

// A font with one owner, deleted with it.
class TFont {
public:
    TFont() = default;
    explicit TFont(HFONT font) : font_(font) {}
    TFont(TFont&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    TFont& operator=(TFont&& other) noexcept {
        std::swap(font_, other.font_);
        return *this;
    }
    ~TFont() {
        if (font_ != nullptr) {
            ::DeleteObject(font_);
        }
    }
    HFONT Get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// What both of this program's windows are built on: their class, registered on first use with
// the arrow cursor, the dialog colour and the program's icon, and the dispatch of each message,
// once the window exists, to OnMessage, which no failure leaves for the system's frames: it
// goes to Failed. Messages that OnMessage leaves go to DefWindowProcW. The class that makes the
// window owns it: its destructor calls Destroy while the object is still whole.
class TWindow {
public:
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    HWND Handle() const { return window_; }

protected:
    TWindow() = default;
    ~TWindow() = default;

    // Makes the window, of the class named `className`, for this object.
    void Create(DWORD extendedStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                const RECT& frame, HWND owner);
    void Destroy();

    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void Failed(const std::exception& failure) = 0;
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }

    HWND window_ = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace kestrand
