#include "cli/summary_report.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrand::testing {
namespace {

using namespace std::string_literals;

// The file's name as it appears in the JSON line: a JSON string that says the same as the name
// where the name is text, and holds nothing a terminal would take as a command.
std::string JsonName(const std::string& name) {
    const std::string json = SummaryJson(name, {});
    const std::string start = "{\"file\":";
    const std::size_t end = json.find(",\"lines\":");
    EXPECT_TRUE(json.starts_with(start) && end != std::string::npos) << json;
    return json.substr(start.size(), end - start.size());
}

TEST(SummaryJsonTest, NamesAreEscapedJsonStrings) {
    const std::pair<std::string, std::string> names[] = {
        {"plain.txt", R"("plain.txt")"},
        {R"(say "hi".txt)", R"("say \"hi\".txt")"},
        {R"(back\slash)", R"("back\\slash")"},
        {"tab\tnew\nline\x1b[31m"s, R"("tab\u0009new\u000aline\u001b[31m")"},
        {"nul\0end"s, R"("nul\u0000end")"},
        {"del\x7f", R"("del\u007f")"},
        // C1 controls written in UTF-8: U+0085 and U+009B (CSI on terminals that take C1).
        {"next\xC2\x85line\xC2\x9b", R"("next\u0085line\u009b")"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        // The hidden and reordering characters: RLO, ZWSP, NBSP.
        {"evil\xE2\x80\xAEtxt\xE2\x80\x8B\xC2\xA0", R"("evil\u202etxt\u200b\u00a0")"},
        // Bytes that are not UTF-8 are kept, in base64.
        {"bad\xFF\xC3", R"({"bytes":"YmFk/8M="})"},
        {"\xFF", R"({"bytes":"/w=="})"},
        {"ab\xFF\xFE", R"({"bytes":"YWL//g=="})"},
    };
    for (const auto& [name, json] : names) {
        EXPECT_EQ(JsonName(name), json);
    }
}

} // namespace
} // namespace kestrand::testing
