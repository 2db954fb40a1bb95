// The Win32 report: the system's message box, and UTF-8 to UTF-16 and back.
#include "failure.h"

#include "trace.h"

#include <windows.h>

namespace Huevane {

namespace {

std::wstring fromCodePage(UINT codePage, const char *text, int size)
{
    const int length = MultiByteToWideChar(codePage, 0, text, size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, text, size, wide.data(), length);
    return wide;
}

class Win32Reporter final : public Reporter
{
public:
    // The control holding the capture hears of it (WM_CAPTURECHANGED) and ends its press.
    void endPressInProgress() override
    {
        if (GetCapture())
            ReleaseCapture();
    }

    std::string fromSystemText(const char *text) override
    {
        const std::size_t size = std::char_traits<char>::length(text);
        return toUtf8(fromCodePage(CP_ACP, text, static_cast<int>(size)));
    }

    // Owned by the active window: without an owner the box would leave our windows taking
    // input behind it.
    void show(const std::string &text) override
    {
        const std::wstring wide = fromUtf8(text);
        trace("report");
        HWND owner = GetActiveWindow();
        const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL;
        MessageBoxW(owner,
                    wide.c_str(),
                    fromUtf8(applicationTitle).c_str(),
                    MB_OK | MB_ICONERROR | modality);
    }
};

} // namespace

Reporter &defaultReporter()
{
    static Win32Reporter reporter;
    return reporter;
}

std::wstring fromUtf8(const std::string &text)
{
    if (text.empty())
        return {};
    return fromCodePage(CP_UTF8, text.data(), static_cast<int>(text.size()));
}

std::string toUtf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

} // namespace Huevane
