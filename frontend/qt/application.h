#pragma once

#include <QApplication>

namespace kestrand {

class TModalRunner;

// The application object. A failure that leaves an event handler ends up in the failure
// display instead of ending the program, and the event loop goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv, TModalRunner& modalRunner);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    TModalRunner& modalRunner_;
};

} // namespace kestrand
