// Where the window goes: kept reachable on a small screen, and moved on a change of resolution.
#pragma once

#include <windows.h>

#include <optional>

namespace Huevane {

// The frame moved, never resized, so that it lies inside the work area; where it does not fit,
// its top-left corner goes to the work area's, which keeps the title bar on the screen.
RECT keptInside(const RECT &frame, const RECT &workArea);

// The work area of the monitor the frame is on, or nearest to.
RECT workAreaFor(const RECT &frame);

struct DpiChange
{
    int dpi;
    RECT suggested;
};

// A WM_DPICHANGED message's resolution and suggested frame when both are sound: the same
// resolution across and down, from half to ten times 96 dpi, and a frame that can be read, is
// not empty, lies within the coordinates a window can have and at least partly on a monitor.
// Anything else is no change at all.
std::optional<DpiChange> dpiChange(WPARAM wParam, LPARAM lParam);

} // namespace Huevane
