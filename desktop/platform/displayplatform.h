// Which display server the program is a client of: the one place that reads Qt's platform name.
#pragma once

#include <QStringView>

namespace Desktop {

enum class DisplayPlatform {
    // No display server of a desktop (offscreen, minimal, Windows): the platform keeps the
    // clipboard itself, or nothing is kept, and there is no frame to ask about.
    Other,
    // An X client with no Wayland session around it.
    X11,
    // An X client where WAYLAND_DISPLAY names a Wayland session too, Xwayland's as a rule
    // (or one left stale in the environment, which only a look at the compositor can tell).
    XInWaylandSession,
    // A Wayland client, whatever Qt's plug-in for it is called (wayland, wayland-egl, ...).
    Wayland,
};

// From the name of Qt's platform plug-in, and whether WAYLAND_DISPLAY is set and not empty.
DisplayPlatform displayPlatform(QStringView qtPlatform, bool waylandDisplaySet);
// This process's, once QGuiApplication exists.
DisplayPlatform displayPlatform();

inline bool isXClient(DisplayPlatform platform)
{
    return platform == DisplayPlatform::X11 || platform == DisplayPlatform::XInWaylandSession;
}

} // namespace Desktop
