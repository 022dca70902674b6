#include "transcription/encoding_advice.h"

namespace kestrand {

// Windows has no iconv: an editor saves the file anew, and PowerShell names the encodings so.
std::string ConversionExample(std::string_view encoding) {
    const std::string_view named = encoding == "UTF-16LE"   ? "Unicode"
                                   : encoding == "UTF-16BE" ? "BigEndianUnicode"
                                   : encoding == "UTF-32LE" ? "UTF32"
                                                            : "BigEndianUTF32";
    return "save it as UTF-8 in an editor, or in PowerShell: Get-Content -Encoding " +
           std::string(named) + " IN | Set-Content -Encoding UTF8 OUT";
}

} // namespace kestrand
