// The window's place on its screen: kept inside the work area, and checked resolution changes.
#include "placement.h"

#include "origin.h"

#include <algorithm>

namespace Huevane {

namespace {

constexpr int lowestDpi = USER_DEFAULT_SCREEN_DPI / 2;
constexpr int highestDpi = USER_DEFAULT_SCREEN_DPI * 10;
// Window coordinates travel as 16-bit numbers in many messages.
constexpr LONG coordinateLimit = 32767;

bool withinLimits(LONG value) { return value >= -coordinateLimit && value <= coordinateLimit; }

} // namespace

RECT keptInside(const RECT &frame, const RECT &workArea)
{
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    const LONG left = std::max(workArea.left, std::min(frame.left, workArea.right - width));
    const LONG top = std::max(workArea.top, std::min(frame.top, workArea.bottom - height));
    return {left, top, left + width, top + height};
}

RECT workAreaFor(const RECT &frame)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        return frame;
    return area;
}

std::optional<DpiChange> dpiChange(WPARAM wParam, LPARAM lParam)
{
    const int across = LOWORD(wParam);
    const int down = HIWORD(wParam);
    if (across != down || across < lowestDpi || across > highestDpi)
        return std::nullopt;
    // Posted ones never get here (PostedFilter), but another process can send one too, and
    // its pointer is only a number here.
    RECT suggested{};
    if (!copyFrom(lParam, &suggested, sizeof suggested))
        return std::nullopt;
    if (suggested.right <= suggested.left || suggested.bottom <= suggested.top)
        return std::nullopt;
    if (!withinLimits(suggested.left) || !withinLimits(suggested.top)
        || !withinLimits(suggested.right) || !withinLimits(suggested.bottom))
        return std::nullopt;
    // The system suggests a frame on the monitor the window is moving to.
    if (!MonitorFromRect(&suggested, MONITOR_DEFAULTTONULL))
        return std::nullopt;
    return DpiChange{across, suggested};
}

} // namespace Huevane
