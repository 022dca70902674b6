/*
 * Builds the iconv command that converts the given encoding to UTF-8.
 */
#include "transcription/encoding_advice.h"

namespace kestrand {

std::string ConversionExample(std::string_view encoding) {
    return "iconv -f " + std::string(encoding) + " -t UTF-8";
}

} // namespace kestrand
