/*
 * Starts the program on Windows: it prepares the common controls and COM, builds the form, and
 * runs the message loop until the form's destruction posts the quit message. Each message is
 * offered to the form's PreTranslate first, and only what that leaves is translated and
 * dispatched.
 */
#include "frontend/win32/main_form.h"
#include "frontend/win32/system_prompts.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    // The file dialogs are COM objects of this thread's.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    kestrand::TSystemPrompts prompts;
    int status = 0;
    {
        // The inner scope destroys the form, and with it any conversion still running, before COM
        // is shut down.
        kestrand::TMainForm MainForm(prompts);
        // `kestrand FILE` (as Explorer's "Open with" runs it) names the input; nothing starts.
        int count = 0;
        if (PWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
            // The first argument is the program itself, so a file name needs a count of two.
            if (count > 1) {
                MainForm.SetInputFile(arguments[1]);
            }
            ::LocalFree(arguments);
        }
        ::ShowWindow(MainForm.Handle(), show);
        ::SetFocus(MainForm.Control(kestrand::TControl::InputFilename));
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (!MainForm.PreTranslate(message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        status = static_cast<int>(message.wParam);
    }
    ::CoUninitialize();
    return status;
}
