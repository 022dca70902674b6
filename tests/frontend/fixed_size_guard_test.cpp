#include "frontend/qt/fixed_size_guard.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>
#include <vector>

namespace kestrand::testing {

namespace {

// Watches the states the window system reports to a window, after the guard on the application
// has seen them, and tells for each whether the window was drawing then.
class TStateProbe : public QObject {
public:
    explicit TStateProbe(QWidget& widget) : widget_(widget) {
        widget.windowHandle()->installEventFilter(this);
    }

    std::vector<bool> Drawing;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            Drawing.push_back(widget_.updatesEnabled());
        }
        return false;
    }

private:
    QWidget& widget_;
};

} // namespace

// The offscreen platform grants every state asked for and reports it, as a compositor that
// answers does; Qt's title bar asks for a maximized window through the QWindow.
class FixedSizeGuardTest : public QObject {
    Q_OBJECT

private slots:
    void MaximizeRequests_data() {
        QTest::addColumn<bool>("fixedSize");
        QTest::addColumn<Qt::WindowState>("requested");
        QTest::addColumn<Qt::WindowStates>("finalState");
        QTest::newRow("fixed size, maximized") << true << Qt::WindowMaximized << Qt::WindowStates();
        QTest::newRow("fixed size, full screen")
            << true << Qt::WindowFullScreen << Qt::WindowStates();
        QTest::newRow("resizable, maximized")
            << false << Qt::WindowMaximized << Qt::WindowStates(Qt::WindowMaximized);
    }

    // A fixed-size window draws nothing while the compositor has it in a state of the
    // compositor's size, asks for the normal state back and draws again once it has come; a
    // window that can grow takes the state.
    void MaximizeRequests() {
        QFETCH(bool, fixedSize);
        QFETCH(Qt::WindowState, requested);
        QFETCH(Qt::WindowStates, finalState);
        TFixedSizeGuard guard;
        qApp->installEventFilter(&guard);
        QDialog window;
        window.resize(300, 120);
        if (fixedSize) {
            window.setFixedSize(window.size());
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize shown = window.size();
        TStateProbe probe(window);

        window.windowHandle()->setWindowStates(requested);

        // A fixed-size window gets the state it asked back reported as well.
        const std::vector<bool> drawing =
            fixedSize ? std::vector<bool>{false, true} : std::vector<bool>{true};
        QTRY_COMPARE(probe.Drawing.size(), drawing.size());
        QCOMPARE(probe.Drawing, drawing);
        QCOMPARE(window.windowHandle()->windowStates(), finalState);
        if (fixedSize) {
            QCOMPARE(window.size(), shown);
        }
        QVERIFY(window.updatesEnabled());
    }
};

} // namespace kestrand::testing

QTEST_MAIN(kestrand::testing::FixedSizeGuardTest)
#include "fixed_size_guard_test.moc"
