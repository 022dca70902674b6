#include "frontend/qt/application.h"
#include "frontend/qt/display_check.h"
#include "frontend/qt/file_name_text.h"
#include "frontend/qt/fixed_size_guard.h"
#include "frontend/qt/main_form.h"
#include "frontend/qt/modal_runner.h"
#include "transcription/signal_hand_over.h"
#include "transcription/standard_streams.h"
#include "transcription/termination_signals.h"

#include <QIcon>
#include <csignal>
#include <system_error>

int main(int argc, char* argv[]) {
    kestrand::PrepareStandardStreams();
    // A reader that leaves an output pipe is a failure to show, not the end of the window.
    std::signal(SIGPIPE, SIG_IGN);
    kestrand::TakeTerminationSignals();
    // Qt would abort with a message on standard error alone, which a start from the menu hides.
    if (const auto missing = kestrand::MissingDisplay(kestrand::LookForDisplays())) {
        const QCoreApplication failing(argc, argv);
        kestrand::TellStartFailure(*missing);
        return 1;
    }
    kestrand::TModalRunner modalRunner;
    kestrand::TApplication application(argc, argv, modalRunner);
    // Only a Wayland compositor ends the program when a fixed-size window cannot take the size
    // of a maximized or full-screen state.
    if (QGuiApplication::platformName().startsWith("wayland")) {
        application.installEventFilter(new kestrand::TFixedSizeGuard(&application));
    }
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(KESTRAND_APP_ID);
    QIcon icon = QIcon::fromTheme(KESTRAND_APP_ID);
    if (icon.isNull()) {
        for (const char* size : {"48x48", "128x128"}) {
            icon.addFile(QString(":/icons/%1/%2.png").arg(size, KESTRAND_APP_ID));
        }
    }
    QApplication::setWindowIcon(icon);
    kestrand::TMainForm MainForm(modalRunner);
    try {
        MainForm.EndOnSignalsFrom(kestrand::HandFirstSignalOver());
    } catch (const std::system_error&) {
        // Without the pipe a signal ends the process at once, still removing temporaries.
    }
    // `kestrand FILE` (as a file manager's "Open with" runs it) names the input; nothing starts.
    // Qt has taken its own options out of argv; the name is taken as the bytes it is.
    if (argc > 1) {
        MainForm.SetInputFile(kestrand::FileNameText(QByteArray(argv[1])));
    }
    MainForm.show();
    // Without a window manager a new window does not get the keyboard by itself.
    MainForm.activateWindow();
    return application.exec();
}
