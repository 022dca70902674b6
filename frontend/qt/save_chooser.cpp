/*
 * Checks the chosen name when the save dialog is about to accept it, and hands over to QFileDialog
 * only when the file is new or has some write permission bit set.
 */
#include "frontend/qt/save_chooser.h"

#include "frontend/qt/modal_runner.h"

#include <QFileInfo>
#include <QMessageBox>

namespace kestrand {

namespace {

// The permission bits themselves; Qt's WriteUser asks whether this user may write.
constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

} // namespace

TSaveChooser::TSaveChooser(TModalRunner& modalRunner, QWidget* parent)
    : QFileDialog(parent), modalRunner_(modalRunner) {}

void TSaveChooser::accept() {
    const QString chosen = selectedFiles().value(0);
    const QFileInfo file(chosen);
    if (file.isFile() && !(file.permissions() & kAnyWrite)) {
        QMessageBox refusal(
            QMessageBox::Warning, windowTitle(),
            tr("%1\nThis file is read-only.\nTry again with a different file name.").arg(chosen),
            QMessageBox::Ok, this);
        modalRunner_.Run(refusal);
        // Without the base class's accept the chooser stays open, so another name can be picked at
        // once.
        return;
    }
    QFileDialog::accept();
}

} // namespace kestrand
