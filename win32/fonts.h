// The window's fonts: the layout's faces and the stand-ins for those not installed.
#pragma once

#include "scale.h"

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

// The fonts of one resolution, made on first use and shared by every control that asks. The
// layout's faces are Japanese system fonts. Where one is missing, a face of like kind (the
// window's proportional, the code panel's fixed-pitch) stands in, found once per process.
class FontCache
{
public:
    FontCache() = default;
    ~FontCache() { clear(); }
    FontCache(const FontCache &) = delete;
    FontCache &operator=(const FontCache &) = delete;

    // Throws Failure when the system makes no font.
    HFONT get(const std::wstring &layoutFace, int designHeight, bool bold, const Scale &scale);
    void clear();

private:
    std::map<std::tuple<std::wstring, int, bool, int>, HFONT> m_fonts;
};

// The text height (ascent plus descent) of a font, in pixels.
int measuredTextHeight(HFONT font);
