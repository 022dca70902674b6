/*
 * Shows notices and failures in a message box that the modal runner runs to its end. ShowNotice
 * picks icon and caption by kind, ShowFailure uses the application's name and the critical icon,
 * and both go through ShowMessage.
 */
#include "frontend/message_windows.h"

#include "frontend/modal_runner.h"
#include "transcription/failure_text.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kestrand {

namespace {

void ShowMessage(TModalRunner& runner, QWidget* parent, QMessageBox::Icon icon,
                 const QString& caption, const QString& text) {
    // The box can live on the stack because Run returns only when it has ended; with a single
    // button the result tells nothing.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    runner.Run(box);
}

} // namespace

void ShowNotice(TModalRunner& runner, QWidget* parent, TNoticeKind kind, const QString& text) {
    switch (kind) {
    case TNoticeKind::Warning:
        ShowMessage(runner, parent, QMessageBox::Warning, "Warning", text);
        break;
    case TNoticeKind::Error:
        ShowMessage(runner, parent, QMessageBox::Critical, "Error", text);
        break;
    case TNoticeKind::Information:
        ShowMessage(runner, parent, QMessageBox::Information, "Information", text);
        break;
    }
}

// Takes bytes in the locale's encoding and decodes them here, while ShowNotice expects decoded
// text.
void ShowFailure(TModalRunner& runner, QWidget* parent, const std::string& failureText) {
    ShowMessage(runner, parent, QMessageBox::Critical, QCoreApplication::applicationName(),
                QString::fromLocal8Bit(FailureDisplayText(failureText)));
}

} // namespace kestrand
