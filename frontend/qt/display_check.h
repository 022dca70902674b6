#pragma once

#include <optional>
#include <string>

namespace kestrand {

// What there is to show the window on, as Qt will look for it.
struct TDisplays {
    bool PlatformChosen = false;    // QT_QPA_PLATFORM names one: that choice stands
    bool XDisplayNamed = false;     // DISPLAY; Qt tries an X server whenever one is named
    std::string WaylandDisplay;     // what WAYLAND_DISPLAY names, empty when it names nothing
    bool WaylandCompositor = false; // its socket (wayland-0 without the variable) is there
    bool WaylandPlugin = false;     // Qt's Wayland platform plugin is installed (looked for
                                    // only when the others leave the Wayland compositor)
};

// The displays of this process's environment and Qt's installed platform plugins.
TDisplays LookForDisplays();

// Why the window cannot be shown, naming what is missing; nothing when there is a display to
// try. Without it Qt would abort with a message on standard error alone.
std::optional<std::string> MissingDisplay(const TDisplays& displays);

// Tells `reason` where a user may see it: standard error, the system journal and, in a desktop
// session, a notification. Needs a QCoreApplication for the notification.
void TellStartFailure(const std::string& reason);

} // namespace kestrand
