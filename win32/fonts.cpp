#include "fonts.h"

#include "failure.h"
#include "trace.h"

#include <array>
#include <vector>

namespace {

struct FaceQuery
{
    bool found = false;
};

int CALLBACK noteFace(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM data)
{
    reinterpret_cast<FaceQuery *>(data)->found = true;
    return 0;
}

bool isInstalled(const std::wstring &face, BYTE charSet)
{
    if (face.size() >= LF_FACESIZE)
        return false;
    LOGFONTW query{};
    query.lfCharSet = charSet;
    face.copy(query.lfFaceName, face.size());
    FaceQuery result;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, noteFace, reinterpret_cast<LPARAM>(&result), 0);
    ReleaseDC(nullptr, screen);
    return result.found;
}

const wchar_t proportionalFace[] = L"ＭＳ Ｐゴシック";
const wchar_t fixedPitchFace[] = L"ＭＳ ゴシック";

// The layout's faces by their other names first, then Japanese gothic faces of like size, then
// what every Windows has.
std::vector<std::wstring> substitutesOf(const std::wstring &face)
{
    if (face == proportionalFace)
        return {L"MS PGothic",
                L"IPAPGothic",
                L"Yu Gothic UI",
                L"Meiryo UI",
                L"MS UI Gothic",
                L"Segoe UI",
                L"Tahoma"};
    if (face == fixedPitchFace)
        return {L"MS Gothic", L"IPAGothic", L"BIZ UDGothic", L"Consolas", L"Courier New"};
    return {};
}

BYTE charSetOf(const std::wstring &face)
{
    return isInstalled(face, SHIFTJIS_CHARSET) ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
}

} // namespace

std::wstring installedFace(const std::wstring &layoutFace)
{
    static std::map<std::wstring, std::wstring> resolved;
    const auto known = resolved.find(layoutFace);
    if (known != resolved.end())
        return known->second;
    std::wstring face = layoutFace;
    if (!isInstalled(face, DEFAULT_CHARSET)) {
        for (const std::wstring &substitute : substitutesOf(layoutFace)) {
            if (isInstalled(substitute, DEFAULT_CHARSET)) {
                face = substitute;
                break;
            }
        }
    }
    resolved.emplace(layoutFace, face);
    Huevane::trace("font ", layoutFace + L" -> " + face);
    return face;
}

HFONT FontCache::get(const std::wstring &layoutFace,
                     int designHeight,
                     bool bold,
                     const Scale &scale)
{
    const auto key = std::make_tuple(layoutFace, designHeight, bold, scale.dpi);
    const auto cached = m_fonts.find(key);
    if (cached != m_fonts.end())
        return cached->second;
    const std::wstring face = installedFace(layoutFace);
    LOGFONTW font{};
    font.lfHeight = scale.fontHeight(designHeight);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = charSetOf(face);
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&font);
    if (!made)
        throw Huevane::Failure("フォントを作成できません");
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
