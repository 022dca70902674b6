/*
 * Ends failure text with a period; the unsigned comparison includes bytes from 128 up.
 */
#include "transcription/failure_text.h"

namespace kestrand {

std::string FailureDisplayText(std::string_view text) {
    std::string shown(text);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        shown += '.';
    }
    return shown;
}

} // namespace kestrand
