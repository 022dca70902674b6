/*
 * Finds out from the environment, the file system and Qt's plugin folders whether a window can be
 * shown, before Qt itself tries. LookForDisplays gathers the findings, MissingDisplay turns them
 * into a reason or nothing, and TellStartFailure reports that reason. The checks do not connect to
 * a display: a named X display counts as present, and a Wayland compositor counts by its socket
 * file.
 */
#include "frontend/qt/display_check.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QVariantMap>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <syslog.h>

namespace kestrand {

namespace {

// Bounds the wait for a notification service that does not answer, since the call blocks.
constexpr int kNotificationTimeoutMilliseconds = 2000;

// An unset variable and an empty one both come back as an empty string.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsSocket(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// Where libwayland connects: WAYLAND_DISPLAY, or wayland-0, in XDG_RUNTIME_DIR unless absolute.
bool WaylandCompositorAt(const std::string& name) {
    if (!Environment("WAYLAND_SOCKET").empty()) {
        return true; // a socket handed over by whoever started the program
    }
    // Never empty, so front() below is valid. The name "wayland-1" with
    // XDG_RUNTIME_DIR=/run/user/1000 leads to /run/user/1000/wayland-1.
    const std::string socket = name.empty() ? "wayland-0" : name;
    if (socket.front() == '/') {
        return IsSocket(socket);
    }
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    return !runtime.empty() && IsSocket(runtime + "/" + socket);
}

// Looks where Qt looks for platform plugins, by the keys their metadata declares, as Qt does.
bool WaylandPluginInstalled() {
    QStringList folders;
    const QString pluginPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!pluginPath.isEmpty()) {
        // This folder is searched itself, while the library paths below have their plugins in a
        // "platforms" subfolder.
        folders << pluginPath;
    }
    for (const QString& path : QCoreApplication::libraryPaths()) {
        folders << path + "/platforms";
    }
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            // Metadata is read without loading the library; a file that is no Qt plugin yields an
            // empty key list and is passed over.
            const QJsonArray keys = QPluginLoader(dir.filePath(file))
                                        .metaData()
                                        .value("MetaData")
                                        .toObject()
                                        .value("Keys")
                                        .toArray();
            if (keys.contains(QStringLiteral("wayland"))) {
                return true;
            }
        }
    }
    return false;
}

void Notify(const std::string& reason) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusInterface notifications("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", bus);
    notifications.setTimeout(kNotificationTimeoutMilliseconds);
    // The D-Bus method expects these exact types, hence 0U. That zero replaces no earlier
    // notification, and the final -1 leaves the display time to the service.
    notifications.call("Notify", QStringLiteral("Kestrand"), 0U, QStringLiteral(KESTRAND_APP_ID),
                       QStringLiteral("Kestrand cannot start"), QString::fromStdString(reason),
                       QStringList(), QVariantMap(), -1);
}

} // namespace

TDisplays LookForDisplays() {
    TDisplays displays;
    displays.PlatformChosen = !Environment("QT_QPA_PLATFORM").empty();
    displays.XDisplayNamed = !Environment("DISPLAY").empty();
    displays.WaylandDisplay = Environment("WAYLAND_DISPLAY");
    displays.WaylandCompositor = WaylandCompositorAt(displays.WaylandDisplay);
    // Reading every plugin's metadata costs a little at each start: only where it decides.
    displays.WaylandPlugin = !displays.PlatformChosen && !displays.XDisplayNamed &&
                             displays.WaylandCompositor && WaylandPluginInstalled();
    return displays;
}

std::optional<std::string> MissingDisplay(const TDisplays& displays) {
    if (displays.PlatformChosen || displays.XDisplayNamed ||
        (displays.WaylandCompositor && displays.WaylandPlugin)) {
        return std::nullopt;
    }
    // Reached only with no platform chosen and no X display named, the case in which
    // LookForDisplays did search for the plugin, so false here means it was not found.
    if (displays.WaylandCompositor) {
        return "Cannot show the window: Qt's Wayland plugin is not installed, and this Wayland "
               "session has no X server (XWayland) either. Install the package qt6-wayland.";
    }
    // A name was given but no socket was found for it, so the message repeats the name for the
    // user to check.
    if (!displays.WaylandDisplay.empty()) {
        return "Cannot show the window: no Wayland compositor answers at " +
               displays.WaylandDisplay + " (WAYLAND_DISPLAY), and no X server is named (DISPLAY).";
    }
    return "Cannot show the window: there is no display (neither WAYLAND_DISPLAY nor DISPLAY is "
           "set). Start Kestrand in a desktop session; kestrand-cli needs no display.";
}

void TellStartFailure(const std::string& reason) {
    std::fprintf(stderr, "kestrand: %s\n", reason.c_str());
    openlog("kestrand", LOG_PID, LOG_USER);
    // The reason can contain the text of WAYLAND_DISPLAY, so it is passed as an argument; a
    // percent sign in it must not act as a format.
    syslog(LOG_ERR, "%s", reason.c_str());
    closelog();
    // Comes last because it may wait for the service; by now the reason is already on standard
    // error and in the log.
    Notify(reason);
}

} // namespace kestrand
