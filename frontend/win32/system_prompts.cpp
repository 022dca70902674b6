#include "frontend/win32/system_prompts.h"

#include "transcription/utf16.h"

#include <commctrl.h>
#include <shobjidl.h>

namespace kestrand {

namespace {

UINT MessageBoxIconOf(TMessageIcon icon) {
    switch (icon) {
    case TMessageIcon::Warning:
        return MB_ICONWARNING;
    case TMessageIcon::Error:
        return MB_ICONERROR;
    case TMessageIcon::Information:
        break;
    }
    return MB_ICONINFORMATION;
}

PCWSTR IconOf(TMessageIcon icon) {
    switch (icon) {
    case TMessageIcon::Warning:
        return TD_WARNING_ICON;
    case TMessageIcon::Error:
        return TD_ERROR_ICON;
    case TMessageIcon::Information:
        break;
    }
    return TD_INFORMATION_ICON;
}

// Releases a COM object once it goes.
template <class T> class TComPointer {
public:
    TComPointer() = default;
    TComPointer(const TComPointer&) = delete;
    TComPointer& operator=(const TComPointer&) = delete;
    ~TComPointer() {
        if (object_ != nullptr) {
            object_->Release();
        }
    }
    T** Out() { return &object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Runs a file dialog with exactly `options` (those the system adds for its own kind aside)
// and the title; `last` is offered again, and holds the new choice afterwards.
std::optional<std::wstring> Choose(REFCLSID kind, HWND owner, const wchar_t* title,
                                   FILEOPENDIALOGOPTIONS options, std::wstring& last) {
    TComPointer<IFileDialog> dialog;
    if (FAILED(
            ::CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.Out())))) {
        return std::nullopt;
    }
    dialog->SetTitle(title);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM);
    if (!last.empty()) {
        const std::size_t slash = last.find_last_of(L'\\');
        TComPointer<IShellItem> folder;
        if (slash != std::wstring::npos &&
            SUCCEEDED(::SHCreateItemFromParsingName(last.substr(0, slash).c_str(), nullptr,
                                                    IID_PPV_ARGS(folder.Out())))) {
            dialog->SetFolder(folder.operator->());
        }
        dialog->SetFileName(last.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str());
    }
    TComPointer<IShellItem> chosen;
    wchar_t* path = nullptr;
    if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(chosen.Out())) ||
        FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return std::nullopt;
    }
    last = path;
    ::CoTaskMemFree(path);
    return last;
}

// Esc (the dialog's cancel) closes a notice as its OK button does. Windows does so for a task
// dialog that allows cancelling; Wine's ignores Esc where it has no Cancel button.
LRESULT CALLBACK CancelAsOk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                            UINT_PTR /*id*/, DWORD_PTR /*data*/) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        ::PostMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
        return 0;
    }
    return ::DefSubclassProc(dialog, message, wParam, lParam);
}

HRESULT CALLBACK NoticeEvent(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) {
    if (notification == TDN_CREATED) {
        ::SetWindowSubclass(dialog, CancelAsOk, 0, 0);
    } else if (notification == TDN_DESTROYED) {
        ::RemoveWindowSubclass(dialog, CancelAsOk, 0);
    }
    return S_OK;
}

} // namespace

void TSystemPrompts::Show(HWND owner, const TMessage& message) {
    const std::wstring caption = ToUtf16(message.Caption);
    const std::wstring text = ToUtf16(message.Text);
    const std::wstring detail = ToUtf16(message.Detail);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner; // modal to it, centred on the screen
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = caption.c_str();
    config.pszMainIcon = IconOf(message.Icon);
    config.pszContent = text.c_str();
    if (!detail.empty()) {
        config.pszFooter = detail.c_str(); // set smaller, below the text
    }
    config.pfCallback = NoticeEvent;
    if (FAILED(::TaskDialogIndirect(&config, nullptr, nullptr, nullptr))) {
        // Without the common controls' task dialog, the plain message box says the same.
        const std::wstring whole = detail.empty() ? text : text + L"\n\n" + detail;
        ::MessageBoxW(owner, whole.c_str(), caption.c_str(),
                      MB_OK | MessageBoxIconOf(message.Icon));
    }
}

std::optional<std::wstring> TSystemPrompts::ChooseInput(HWND owner) {
    return Choose(CLSID_FileOpenDialog, owner, L"Name of ANSI or ASCII file",
                  FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST, lastInput_);
}

std::optional<std::wstring> TSystemPrompts::ChooseOutput(HWND owner) {
    return Choose(CLSID_FileSaveDialog, owner, L"Name of Target Project File",
                  FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_PATHMUSTEXIST, lastOutput_);
}

} // namespace kestrand
