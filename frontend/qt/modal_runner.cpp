#include "frontend/qt/modal_runner.h"

#include <QDialog>

namespace kestrand {

namespace {

// Without a window manager the window that opened a box does not get the keyboard back by
// itself, and keys typed next would be lost.
void GiveTheKeyboardBack(const QDialog& dialog) {
    if (QWidget* parent = dialog.parentWidget()) {
        parent->window()->activateWindow();
    }
}

} // namespace

int TModalRunner::Run(QDialog& dialog) {
    const int result = dialog.exec();
    GiveTheKeyboardBack(dialog);
    return result;
}

} // namespace kestrand
