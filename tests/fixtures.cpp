#include "fixtures.h"

#include "transcription/file_error.h"

#include <cstring>

namespace kestrand::testing {

std::string FailureOf(const TConversionRequest& request) {
    try {
        RunConversion(request);
    } catch (const TFileError& failure) {
        return failure.Reason() == 0
                   ? failure.what()
                   : std::string(failure.what()) + ": " + std::strerror(failure.Reason());
    }
    return "";
}

} // namespace kestrand::testing
