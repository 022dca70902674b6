#pragma once

#include "transcription/conversion_request.h"

#include <string>

class QString;
class QWidget;

namespace kestrand {

class TModalRunner;

// A notice in a modal message window of its kind: "Warning", "Error" or "Information" with the
// matching icon and one OK button, which Enter and Esc press too.
void ShowNotice(TModalRunner& runner, QWidget* parent, TNoticeKind kind, const QString& text);

// The failure display: the application's name as caption, the critical icon, one OK button,
// and the failure's text (bytes in the locale's encoding) with the closing period rule.
void ShowFailure(TModalRunner& runner, QWidget* parent, const std::string& failureText);

} // namespace kestrand
