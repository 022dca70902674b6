#include "frontend/conversion_outcome.h"

#include "transcription/file_error.h"

#include <exception>

namespace kestrand {

TConversionOutcome ConvertAndTell(const TConversionRequest& request, TConversionMonitor& monitor) {
    try {
        return RunConversion(request, &monitor);
    } catch (const TConversionCancelled&) {
        return TConversionCancelledByUser{};
    } catch (const TFileError& failure) {
        return TConversionFailure{failure.what(), failure.Reason()};
    } catch (const std::exception& failure) {
        return TConversionFailure{failure.what()};
    }
}

} // namespace kestrand
