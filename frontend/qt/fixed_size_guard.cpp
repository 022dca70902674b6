#include "frontend/qt/fixed_size_guard.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kestrand {

namespace {

// The states in which the compositor decides the window's size.
constexpr Qt::WindowStates kSizedByCompositor = Qt::WindowMaximized | Qt::WindowFullScreen;

QWidget* FixedSizeWidgetOf(const QWindow& window) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const QWidget* widget) {
        return widget->windowHandle() == &window;
    });
    if (found == windows.end() || (*found)->minimumSize() != (*found)->maximumSize()) {
        return nullptr;
    }
    return *found;
}

} // namespace

bool TFixedSizeGuard::eventFilter(QObject* watched, QEvent* event) {
    // Only the states the window system reports, which on Wayland are the compositor's
    // configures; what the program or Qt's title bar asks for is not spontaneous.
    if (event->type() != QEvent::WindowStateChange || !event->spontaneous()) {
        return false;
    }
    auto* window = qobject_cast<QWindow*>(watched);
    QWidget* widget = window != nullptr ? FixedSizeWidgetOf(*window) : nullptr;
    if (widget == nullptr) {
        return false;
    }
    if (window->windowStates() & kSizedByCompositor) {
        // Asked once per hold: a compositor that insists gets no endless exchange.
        if (!Held(widget)) {
            Hold(*widget, *window);
        }
    } else if (Held(widget)) {
        Release(*widget);
    }
    return false;
}

void TFixedSizeGuard::Hold(QWidget& widget, QWindow& window) {
    std::erase_if(held_, [](const QPointer<QWidget>& held) { return held.isNull(); });
    held_.emplace_back(&widget);
    // Before the expose that follows this configure, which would draw a frame of the old size.
    widget.setUpdatesEnabled(false);
    window.setWindowStates(window.windowStates() & ~kSizedByCompositor);
    if (!widget.isModal()) {
        QTimer::singleShot(kNormalStateWait, this,
                           [this, held = QPointer<QWidget>(&widget)] { ShowAnew(held); });
    }
}

void TFixedSizeGuard::Release(QWidget& widget) {
    std::erase(held_, &widget);
    widget.setUpdatesEnabled(true);
}

// A new surface starts in the normal state; the widget keeps everything typed into it.
void TFixedSizeGuard::ShowAnew(const QPointer<QWidget>& widget) {
    if (widget.isNull() || !Held(widget)) {
        return;
    }
    widget->hide();
    Release(*widget);
    widget->show();
    widget->activateWindow();
}

bool TFixedSizeGuard::Held(const QWidget* widget) const {
    return std::find(held_.begin(), held_.end(), widget) != held_.end();
}

} // namespace kestrand
