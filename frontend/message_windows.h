#pragma once

#include "transcription/conversion_request.h"

#include <QString>
#include <string>
class QWidget;

namespace kestrand {

class TModalRunner;

// A notice in a modal message window of its kind: "Warning", "Error" or "Information" with the
// matching icon and one OK button, which Enter and Esc press too; its detail, when there is
// one, in a smaller line below.
void ShowNotice(TModalRunner& runner, QWidget* parent, TNoticeKind kind, const QString& text,
                const QString& detail = {});

// The failure display: the application's name as caption, the critical icon, one OK button,
// and the failure's text (bytes in the locale's encoding) with the closing period rule; the
// system's reason for it, when there is one (an errno), in a smaller line below.
void ShowFailure(TModalRunner& runner, QWidget* parent, const std::string& failureText,
                 int reason = 0);

// Every message window shows its text as plain text, wrapped to at most half the screen's
// width (inside a word longer than that too), and is wide enough for its caption and the
// window manager's controls. These give a text the breaks a QMessageBox cannot find itself.
QString BreakableText(const QString& text, const QWidget* parent);

} // namespace kestrand
