#include "frontend/modal_runner.h"

#include <QDialog>

namespace kestrand {

int TModalRunner::Run(QDialog& dialog) {
    const int result = dialog.exec();
    // Without a window manager the window that opened the box does not get the keyboard back
    // by itself, and keys typed next would be lost.
    if (QWidget* parent = dialog.parentWidget()) {
        parent->window()->activateWindow();
    }
    return result;
}

} // namespace kestrand
