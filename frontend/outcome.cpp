/*
 * Turns the end of a conversion into the message to show, without drawing anything. MessageAfter
 * chooses by the outcome's alternative: a notice goes through NoticeMessage and then gets its
 * detail, a failure goes through FailureMessage, and a cancellation gives no message.
 */
#include "frontend/outcome.h"

#include "transcription/closing_period.h"
#include "transcription/file_error.h"

namespace kestrand {

namespace {

// Joins lambdas into one visitor with an operator() for each, so std::visit does not compile when
// an outcome type has no case.
template <class... TCases> struct TOverloaded : TCases... { using TCases::operator()...; };
template <class... TCases> TOverloaded(TCases...) -> TOverloaded<TCases...>;

} // namespace

TMessage NoticeMessage(const TNotice& notice) {
    switch (notice.Kind) {
    case TNoticeKind::Warning:
        return {"Warning", TMessageIcon::Warning, notice.Text, {}, notice.Focus};
    case TNoticeKind::Error:
        return {"Error", TMessageIcon::Error, notice.Text, {}, notice.Focus};
    case TNoticeKind::Information:
        break;
    }
    return {"Information", TMessageIcon::Information, notice.Text, {}, notice.Focus};
}

TMessage FailureMessage(const std::string& applicationName, const std::string& text, int reason) {
    // A reason of 0 leaves the detail empty, and a failure names no field for the focus.
    return {applicationName, TMessageIcon::Error, WithClosingPeriod(text),
            reason != 0 ? ReasonText(reason) : std::string(), TField::None};
}

std::optional<TMessage> MessageAfter(const TConversionOutcome& outcome,
                                     const std::string& applicationName) {
    // std::visit needs the same return type from every case, so each lambda spells it out; a bare
    // std::nullopt would be deduced as another type.
    return std::visit(
        TOverloaded{
            [](const TShownNotice& shown) -> std::optional<TMessage> {
                TMessage message = NoticeMessage(shown.Notice);
                message.Detail = shown.Detail;
                return message;
            },
            [&applicationName](const TConversionFailure& failure) -> std::optional<TMessage> {
                return FailureMessage(applicationName, failure.Text, failure.Reason);
            },
            [](TConversionCancelledByUser) -> std::optional<TMessage> { return std::nullopt; },
        },
        outcome);
}

} // namespace kestrand
