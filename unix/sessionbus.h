// Where there is no session bus: none is launched for us, and the accessibility bus is found.
#pragma once

namespace Huevane {

// Where the desktop has no session bus, libdbus would start one for us through the X server
// (dbus-launch and a dbus-daemon that outlive us until the server goes). An address that cannot
// be reached makes the session bus simply absent, as it is. Run before Qt comes up.
void barSessionBusLaunch();

// Qt's accessibility bridge looks for the accessibility bus on the session bus first and gives
// up when there is none; the X server's root window may still name one (an accessibility stack
// that serves programs outside the session, ours included). Handed to the bridge directly. Run
// once the platform is up, before the window is made.
void findAccessibilityBus();

} // namespace Huevane
