#pragma once

#include "frontend/conversion_outcome.h"

#include <optional>
#include <string>

namespace kestrand {

enum class TMessageIcon { Warning, Error, Information };

// A message window as the user sees it after OK, whichever toolkit draws it: its caption,
// icon and text, a smaller second line (empty for none), and the field the focus goes to
// once it is closed. Texts are bytes as the core gives them.
struct TMessage {
    std::string Caption;
    TMessageIcon Icon;
    std::string Text;
    std::string Detail;
    TField Focus = TField::None;

    bool operator==(const TMessage&) const = default;
};

// A notice in the message window of its kind.
TMessage NoticeMessage(const TNotice& notice);

// The failure display: captioned with the application's name, with the stop icon, the text
// with its closing period and the system's words for `reason` (when not 0) below.
TMessage FailureMessage(const std::string& applicationName, const std::string& text,
                        int reason = 0);

// What the window shows once a conversion has ended; nothing when the user cancelled it.
std::optional<TMessage> MessageAfter(const TConversionOutcome& outcome,
                                     const std::string& applicationName);

} // namespace kestrand
