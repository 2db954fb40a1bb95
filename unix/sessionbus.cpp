// Where there is no session bus: none is launched for us, and the accessibility bus is found.
#include "sessionbus.h"

#include <QByteArray>
#include <QGuiApplication>

#include <sys/stat.h>

#if defined(HUEVANE_HAVE_XCB)
#include "xcbsupport.h"
#endif

namespace Huevane {

namespace {

constexpr char unreachableBus[] = "unix:path=/dev/null/huevane-no-session-bus";
bool g_sessionBusBarred = false;

} // namespace

void barSessionBusLaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // libdbus's own next choice before it launches one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus = {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &bus) == 0
        && S_ISSOCK(bus.st_mode))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", unreachableBus);
    g_sessionBusBarred = true;
}

// Qt's accessibility bridge looks for the accessibility bus on the session bus first and gives
// up when there is none; the X server's root window may still name one (an accessibility stack
// that serves programs outside the session, ours included). Handed to the bridge directly.
void findAccessibilityBus()
{
#if defined(HUEVANE_HAVE_XCB)
    if (!g_sessionBusBarred || !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto atom = xcb_intern_atom(connection, 1, 10, "AT_SPI_BUS");
    auto atomReply = Xcb::reply(xcb_intern_atom_reply(connection, atom, nullptr));
    if (!atomReply || atomReply->atom == XCB_NONE)
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    const auto property
        = xcb_get_property(connection, 0, screen->root, atomReply->atom, XCB_ATOM_STRING, 0, 1024);
    auto value = Xcb::reply(xcb_get_property_reply(connection, property, nullptr));
    if (!value || value->format != 8 || xcb_get_property_value_length(value.get()) <= 0)
        return;
    const QByteArray address(static_cast<const char *>(xcb_get_property_value(value.get())),
                             xcb_get_property_value_length(value.get()));
    qputenv("AT_SPI_BUS_ADDRESS", address);
#endif
}

} // namespace Huevane
