/*
 * Runs one conversion and turns its result, or the exception that ended it, into a value the
 * window can show. This matters because ConvertInBackground calls it on a worker thread, where an
 * escaping exception would end the program.
 */
#include "frontend/conversion_outcome.h"

#include "frontend/short_summary.h"
#include "transcription/file_error.h"

#include <exception>

namespace kestrand {

TConversionOutcome ConvertAndTell(const TConversionRequest& request, TConversionMonitor& monitor) {
    try {
        // "Done." tells of line ends, codes, markers and encodings, never of characters.
        TInputSummary summary({.Before = request.Before,
                               .After = request.After,
                               .Characters = false,
                               .CodeCounting = TCodeCounting::Caller});
        TNotice notice = RunConversion(request, {.Monitor = &monitor, .Summary = &summary});
        // Any other kind of notice is shown alone, with an empty summary.
        if (notice.Kind != TNoticeKind::Information) {
            return TShownNotice{std::move(notice), {}};
        }
        return TShownNotice{std::move(notice),
                            ShortSummary(summary.Figures(), request.Before, request.After)};
    } catch (const TConversionCancelled&) {
        // Handlers are tried from top to bottom, so std::exception must stay last or it would
        // catch the types derived from it and lose their details.
        return TConversionCancelledByUser{};
    } catch (const TOverwriteError& failure) {
        return TConversionFailure{std::string(failure.what()) + ". " +
                                      KeptContentsText(failure.KeptAs()),
                                  failure.Reason()};
    } catch (const TFileError& failure) {
        return TConversionFailure{failure.what(), failure.Reason()};
    } catch (const std::exception& failure) {
        // No Reason is passed here, as a general exception carries only its text.
        return TConversionFailure{failure.what()};
    }
}

} // namespace kestrand
