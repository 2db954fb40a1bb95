// A pick from the screen through the desktop portal, for Wayland and for X clients whose root
// window shows only X windows.
#pragma once

#include "pickanswer.h"

#include <functional>

class QObject;

namespace Desktop {

// Asks the desktop's own picker for a colour and returns at once; `done` runs once, on the GUI
// thread, with the answer, unless `context` is destroyed first. The session bus is reached on
// the first call and never before.
void pickWithPortal(QObject *context, std::function<void(const PickAnswer &)> done);

} // namespace Desktop
