/*
 * Adds a period to text whose last byte sorts above '.', so "a!" stays.
 */
#include "transcription/closing_period.h"

namespace kestrand {

std::string WithClosingPeriod(std::string_view text) {
    std::string shown(text);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        shown += '.';
    }
    return shown;
}

} // namespace kestrand
