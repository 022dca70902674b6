/*
 * Builds each line with its control codes spelled out between the markers, then joins the lines,
 * ending each with CR LF whatever ended it in the input.
 */
#include "reference_transcription.h"

#include <vector>

namespace kestrand::testing {

std::string ReferenceTranscription(std::string_view input, std::string_view before,
                                   std::string_view after) {
    const std::string crMarker = std::string(before) + "13" + std::string(after);
    std::vector<std::string> lines;
    std::string line;
    for (const char byte : input) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '\n') {
            // The CR of a CR LF was already written as a marker, so it is taken back here. Only
            // one goes: "a\r\r\n" keeps "a<#13#>".
            if (line.ends_with(crMarker)) {
                line.resize(line.size() - crMarker.size());
            }
            lines.push_back(line);
            line.clear();
        } else if (code >= 32) {
            line += byte;
        } else {
            line += std::string(before) + std::to_string(code) + std::string(after);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    std::string output;
    for (const std::string& each : lines) {
        output += each + "\r\n";
    }
    return output;
}

} // namespace kestrand::testing
