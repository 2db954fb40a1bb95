// The display server told from Qt's platform name and the environment.
#include "displayplatform.h"

#include <QGuiApplication>

namespace Desktop {

DisplayPlatform displayPlatform(QStringView qtPlatform, bool waylandDisplaySet)
{
    if (qtPlatform == u"xcb")
        return waylandDisplaySet ? DisplayPlatform::XInWaylandSession : DisplayPlatform::X11;
    if (qtPlatform.startsWith(u"wayland"))
        return DisplayPlatform::Wayland;
    return DisplayPlatform::Other;
}

DisplayPlatform displayPlatform()
{
    return displayPlatform(QGuiApplication::platformName(),
                           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

} // namespace Desktop
