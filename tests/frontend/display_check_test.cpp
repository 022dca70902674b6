#include "frontend/qt/display_check.h"
#include "run_process.h"

#include <gtest/gtest.h>

namespace kestrand::testing {

namespace {

struct TDisplayCase {
    const char* Name;
    TDisplays Displays;  // chosen platform, X display, WAYLAND_DISPLAY, compositor, plugin
    const char* Missing; // a piece of the reason, or nullptr where the window can be tried
};

} // namespace

// Each start Qt could not serve, and the piece the reason must name; the others go on to Qt.
TEST(DisplayCheck, NamesWhatIsMissing) {
    const TDisplayCase cases[] = {
        {"native Wayland", {false, false, "wayland-0", true, true}, nullptr},
        {"XWayland without the plugin", {false, true, "wayland-0", true, false}, nullptr},
        {"X alone", {false, true, "", false, false}, nullptr},
        {"platform chosen", {true, false, "", false, false}, nullptr},
        {"Wayland alone without the plugin",
         {false, false, "wayland-0", true, false},
         "qt6-wayland"},
        {"no compositor where WAYLAND_DISPLAY says",
         {false, false, "wayland-7", false, true},
         "wayland-7"},
        {"nothing at all", {false, false, "", false, true}, "neither WAYLAND_DISPLAY nor DISPLAY"},
    };
    for (const TDisplayCase& displayCase : cases) {
        SCOPED_TRACE(displayCase.Name);
        const std::optional<std::string> missing = MissingDisplay(displayCase.Displays);
        if (displayCase.Missing == nullptr) {
            EXPECT_EQ(missing, std::nullopt);
        } else {
            ASSERT_TRUE(missing.has_value());
            EXPECT_NE(missing->find(displayCase.Missing), std::string::npos) << *missing;
        }
    }
}

// Started with no display at all, the window says so on standard error and fails, where Qt
// alone would abort.
TEST(DisplayCheck, AStartWithoutDisplayFailsWithItsReason) {
    const TProcessResult result =
        RunProcess({"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", KESTRAND_WINDOW});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, "kestrand: Cannot show the window: there is no display (neither "
                          "WAYLAND_DISPLAY nor DISPLAY is set). Start Kestrand in a desktop "
                          "session; kestrand-cli needs no display.\n");
}

} // namespace kestrand::testing
