// Scale: the window's resolution, and how the layout's numbers grow with it.
#pragma once

#include <windows.h>

#include <cmath>

// The layout's numbers are pixels at 96 dpi. On another resolution every place and size, and
// the client area, grows by the ratio of the window font's measured text height there to its
// height at 96 dpi.
struct Scale
{
    int dpi = USER_DEFAULT_SCREEN_DPI;
    double factor = 1.0;

    int px(int designPixels) const { return static_cast<int>(std::lround(designPixels * factor)); }
    // Edges are scaled, not sizes, so that neighbours that touch at 96 dpi still touch.
    RECT rect(int left, int top, int width, int height) const
    {
        return {px(left), px(top), px(left + width), px(top + height)};
    }
    // Outlines and bevels: whole device pixels, equally thick on every side.
    int line() const
    {
        const int pixels = px(1);
        return pixels < 1 ? 1 : pixels;
    }
    // A font's character height at this resolution (negative: without internal leading).
    int fontHeight(int designPixels) const { return -MulDiv(designPixels, dpi, 96); }
};
