// The layout's faces, or their stand-ins, made into fonts once per resolution.
#include "fonts.h"

#include "faces.h"
#include "failure.h"
#include "trace.h"

#include <vector>

namespace {

struct Resolved
{
    std::wstring face;
    BYTE charSet = DEFAULT_CHARSET;
};

int CALLBACK noteListed(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM listed)
{
    *reinterpret_cast<bool *>(listed) = true;
    return 0; // one is enough
}

// Asks the system's list of that one family, Japanese text first, then any character set.
// Selecting a font to see what the mapper picked would load a face for every missing candidate:
// the mapper's stand-in, a file of its own (about 0.5 MB and a millisecond under Wine), never
// drawn. Only an installed family is listed: a substitute name (FontSubstitutes) is not, as the
// mapper would not give it by that name either.
bool probe(const std::wstring &face, Resolved &result)
{
    if (face.size() >= LF_FACESIZE)
        return false;
    // A memory device context has the screen's fonts and, unlike the screen's own, costs Wine no
    // request to its server.
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    bool found = false;
    for (const BYTE charSet : {BYTE(SHIFTJIS_CHARSET), BYTE(DEFAULT_CHARSET)}) {
        LOGFONTW query{};
        query.lfCharSet = charSet;
        face.copy(query.lfFaceName, face.size());
        EnumFontFamiliesExW(dc, &query, noteListed, reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            result.face = face;
            result.charSet = charSet;
            break;
        }
    }
    DeleteDC(dc);
    return found;
}

// The layout's face, else the first installed one of the core's chain for it.
const Resolved &resolve(const std::wstring &layoutFace)
{
    static std::map<std::wstring, Resolved> resolved;
    const auto known = resolved.find(layoutFace);
    if (known != resolved.end())
        return known->second;
    Resolved result{layoutFace, DEFAULT_CHARSET};
    Resolved probed;
    const auto installed = [&](std::string_view face) {
        if (!probe(Huevane::fromUtf8(std::string(face)), probed))
            return false;
        result = probed;
        return true;
    };
    Colour::chooseFace(Huevane::toUtf8(layoutFace), installed);
    Huevane::trace("font ", layoutFace + L" -> " + result.face);
    return resolved.emplace(layoutFace, result).first->second;
}

} // namespace

HFONT FontCache::get(const std::wstring &layoutFace,
                     int designHeight,
                     bool bold,
                     const Scale &scale)
{
    const auto key = std::make_tuple(layoutFace, designHeight, bold, scale.dpi);
    const auto cached = m_fonts.find(key);
    if (cached != m_fonts.end())
        return cached->second;
    const Resolved &resolved = resolve(layoutFace);
    const std::wstring &face = resolved.face;
    LOGFONTW font{};
    font.lfHeight = scale.fontHeight(designHeight);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = resolved.charSet;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&font);
    if (!made)
        throw Huevane::Failure(Huevane::Messages::cannotCreateFont);
    m_fonts.emplace(key, made);
    return made;
}

void FontCache::clear()
{
    for (const auto &entry : m_fonts)
        DeleteObject(entry.second);
    m_fonts.clear();
}

int measuredTextHeight(HFONT font)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}
