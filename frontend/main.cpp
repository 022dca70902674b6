#include "frontend/application.h"
#include "frontend/main_form.h"
#include "frontend/modal_runner.h"
#include "transcription/standard_streams.h"
#include "transcription/termination_signals.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    kestrand::GuardStandardDescriptors();
    kestrand::TakeTerminationSignals();
    kestrand::TModalRunner modalRunner;
    kestrand::TApplication application(argc, argv, modalRunner);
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
    // `kestrand FILE` (as a file manager's "Open with" runs it) names the input; nothing starts.
    if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1) {
        MainForm.SetInputFile(arguments.at(1));
    }
    MainForm.show();
    // Without a window manager a new window does not get the keyboard by itself.
    MainForm.activateWindow();
    return application.exec();
}
