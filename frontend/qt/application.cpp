/*
 * Hands each event to Qt and shows a std::exception that escapes a handler in a message window;
 * exceptions of other types pass through.
 */
#include "frontend/qt/application.h"

#include "frontend/qt/message_windows.h"

#include <exception>

namespace kestrand {

TApplication::TApplication(int& argc, char** argv, TModalRunner& modalRunner)
    : QApplication(argc, argv), modalRunner_(modalRunner) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowMessage(modalRunner_, activeWindow(),
                    FailureMessage(ApplicationName(), failure.what()));
        // Reports the event as handled, though its handler was cut short.
        return true;
    }
}

} // namespace kestrand
