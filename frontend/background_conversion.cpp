/*
 * Runs a conversion on a worker thread while a local event loop keeps the window's thread
 * responsive. The worker hands its result back as a queued call, which stores it, closes the
 * progress window and ends the loop. Cancelling only signals the shared monitor; the loop still
 * waits for the worker to report an outcome.
 */
#include "frontend/background_conversion.h"

#include "frontend/modal_runner.h"
#include "frontend/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <optional>
#include <thread>

namespace kestrand {

namespace {

// Keeps user input away from a window for its lifetime; Esc or a close request call `stop`.
class TInputBlocker : public QObject {
public:
    TInputBlocker(QWidget& window, std::function<void()> stop)
        : window_(window), stop_(std::move(stop)) {
        // Installed on the application because events go straight to child widgets, past a filter
        // on the window alone. eventFilter then narrows them to this window, so the progress
        // window keeps its input.
        qApp->installEventFilter(this);
    }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (widget == nullptr || widget->window() != &window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Close:
            // Ignoring the event keeps the window open while the worker runs; the caller learns of
            // the request through CloseRequested.
            event->ignore();
            stop_();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                stop_();
            }
            return true;
        case QEvent::ShortcutOverride:
            // Taken, so that no shortcut (a button's mnemonic) fires; the key then comes
            // as a KeyPress, which goes nowhere.
            event->accept();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    QWidget& window_;
    std::function<void()> stop_;
};

} // namespace

TBackgroundResult ConvertInBackground(const TConversionRequest& request, QWidget& window,
                                      TModalRunner& runner) {
    TConversionMonitor monitor;
    TProgressWindow progress(QFile::decodeName(request.InputName.c_str()), monitor, &window);
    // Written and read only on the window's thread, so it needs no lock.
    std::optional<TConversionOutcome> outcome;
    bool closeRequested = false;
    QEventLoop loop;

    const TInputBlocker blocker(window, [&] {
        closeRequested = true;
        monitor.Cancel();
    });
    QTimer::singleShot(kProgressDelay, &loop, [&] {
        // The outcome may already be there when the timer fires, and then no window is shown.
        // Otherwise any result but Accepted counts as a cancel, which is why the worker's queued
        // call ends the dialog with Accepted.
        if (!outcome && runner.RunBesideParent(progress) != QDialog::Accepted) {
            monitor.Cancel();
        }
    });
    // Declared last so that it is destroyed first: its destructor joins the thread while the
    // monitor, progress window and loop it refers to still exist. A result posted before loop.exec
    // starts waits in the event queue.
    std::jthread worker([&] {
        TConversionOutcome result = ConvertAndTell(request, monitor);
        // Handed over on the window's thread, in whichever event loop runs there.
        QMetaObject::invokeMethod(
            &loop,
            [&, result = std::move(result)] {
                outcome = result;
                progress.done(QDialog::Accepted);
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    loop.exec();
    // The queued call sets the outcome before it quits the loop, which this dereference relies on.
    return {*outcome, closeRequested};
}

} // namespace kestrand
