#pragma once

#include "frontend/outcome.h"

#include <QString>
#include <string>
class QWidget;

namespace kestrand {

class TModalRunner;

// A modal message window as `message` describes it, with one OK button, which Enter and Esc
// press too; its detail, when there is one, in a smaller line below.
void ShowMessage(TModalRunner& runner, QWidget* parent, const TMessage& message);

// The application's name, which captions the failure display.
std::string ApplicationName();

// Every message window shows its text as plain text, wrapped to at most half the screen's
// width (inside a word longer than that too), and is wide enough for its caption and the
// window manager's controls. These give a text the breaks a QMessageBox cannot find itself.
QString BreakableText(const QString& text, const QWidget* parent);

} // namespace kestrand
