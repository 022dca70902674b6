#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <vector>

class QWidget;
class QWindow;

namespace kestrand {

// How long a compositor may take to give the normal state back before the window is shown
// anew; those that answer at all do so within a frame or two.
inline constexpr std::chrono::milliseconds kNormalStateWait{250};

// Keeps the windows of a fixed size (the main window, its notices) at that size on Wayland.
// There a window the compositor has configured maximized or full screen must show exactly the
// size it was given in its next frame, or the compositor ends the connection, and with it the
// program. A fixed-size window cannot grow, yet the title bar Qt draws where the compositor
// draws none offers a maximize button, and Qt agrees to the state before the program hears of
// it. So when such a state comes, the window draws nothing and asks for the normal state back.
// Once that comes, it draws again, unchanged. A compositor that keeps the state (weston waits
// for a frame of the new size) gets, after a short wait, the window shown anew at its own size,
// wherever the compositor places it; a modal box, whose hiding would end it, waits instead for
// the compositor's next word, which its activation brings.
class TFixedSizeGuard : public QObject {
public:
    using QObject::QObject;

protected:
    // Watches the window state changes that the window system reports, for every window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hold(QWidget& widget, QWindow& window);
    void Release(QWidget& widget);
    void ShowAnew(const QPointer<QWidget>& widget);
    bool Held(const QWidget* widget) const;

    // The windows that draw nothing until the normal state is back.
    std::vector<QPointer<QWidget>> held_;
};

} // namespace kestrand
