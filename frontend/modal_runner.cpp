#include "frontend/modal_runner.h"

#include <QDialog>
#include <QEventLoop>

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

int TModalRunner::RunBesideParent(QDialog& dialog) {
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::exit);
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    dialog.activateWindow();
    const int result = loop.exec();
    GiveTheKeyboardBack(dialog);
    return result;
}

} // namespace kestrand
