// The Windows tests' hands inside Wine: what only a Win32 program can see of the window, the
// clipboard and the failure report.
//
//   winhelper geometry   the window's outer corner, client area and every control's box
//   winhelper defaults   the push buttons shown as the default button
//   winhelper formats    the clipboard's formats, in the order they were placed
//   winhelper text       the CF_TEXT item's bytes in hex, and the block's size
//   winhelper hold       opens the clipboard, says "held", and keeps it open until stdin ends
//   winhelper wait       does nothing until stdin ends (keeps Wine's desktop alive)
//   winhelper report     the failure report: caption, text, icon, buttons, main window state
#include "layout.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring &text)
{
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring textOf(HWND window)
{
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

std::wstring classOf(HWND window)
{
    wchar_t buffer[128] = {};
    GetClassNameW(window, buffer, 128);
    return buffer;
}

HWND mainWindow() { return FindWindowW(L"HuevaneTForm1", nullptr); }

void waitForStdinEnd()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char byte;
    DWORD got = 0;
    while (ReadFile(input, &byte, 1, &got, nullptr) && got > 0) {
    }
}

int geometry()
{
    HWND form = mainWindow();
    if (!form) {
        std::printf("no window\n");
        return 1;
    }
    RECT outer;
    GetWindowRect(form, &outer);
    RECT client;
    GetClientRect(form, &client);
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    std::printf("outer %ld %ld\n", outer.left, outer.top);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    std::printf("style%s%s%s%s\n",
                style & WS_THICKFRAME ? " sizing" : "",
                style & WS_MAXIMIZEBOX ? " maximize" : "",
                style & WS_MINIMIZEBOX ? " minimize" : "",
                style & WS_SYSMENU ? " sysmenu" : "");
    // A control with a window of its own is measured by it; the form says where the others are.
    const UINT controlBox = RegisterWindowMessageW(L"HuevaneControlBox");
    for (std::size_t index = 0; index < Layout::controls.size(); ++index) {
        RECT box;
        if (HWND child = GetDlgItem(form, 100 + static_cast<int>(index))) {
            GetWindowRect(child, &box);
            MapWindowPoints(nullptr, form, reinterpret_cast<POINT *>(&box), 2);
        } else {
            const auto edges = static_cast<std::uint64_t>(SendMessageW(form, controlBox, index, 0));
            const auto edge = [edges](int shift) {
                return LONG(std::int16_t(edges >> shift));
            };
            box = {edge(0), edge(16), edge(32), edge(48)};
        }
        std::printf("%s %ld %ld %ld %ld\n",
                    Layout::controls[index].name,
                    box.left,
                    box.top,
                    box.right - box.left,
                    box.bottom - box.top);
    }
    return 0;
}

// The push buttons shown as the default button.
int defaults()
{
    HWND form = mainWindow();
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int index = GetDlgCtrlID(child) - 100;
        if (classOf(child) == L"Button"
            && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            std::printf("%s\n", Layout::controls[static_cast<std::size_t>(index)].name);
    }
    return 0;
}

int formats()
{
    if (!OpenClipboard(nullptr)) {
        std::printf("cannot open\n");
        return 1;
    }
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        std::printf("%u\n", format);
    CloseClipboard();
    return 0;
}

int text()
{
    if (!OpenClipboard(nullptr)) {
        std::printf("cannot open\n");
        return 1;
    }
    HANDLE block = GetClipboardData(CF_TEXT);
    if (!block) {
        CloseClipboard();
        std::printf("no text\n");
        return 1;
    }
    const SIZE_T size = GlobalSize(block);
    const auto *bytes = static_cast<const unsigned char *>(GlobalLock(block));
    std::printf("size %u\nbytes", static_cast<unsigned>(size));
    for (SIZE_T i = 0; bytes && i < size; ++i) {
        std::printf(" %02x", bytes[i]);
        if (bytes[i] == 0)
            break;
    }
    std::printf("\n");
    GlobalUnlock(block);
    CloseClipboard();
    return 0;
}

int hold()
{
    if (!OpenClipboard(nullptr)) {
        std::printf("cannot open\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    waitForStdinEnd();
    CloseClipboard();
    return 0;
}

int report()
{
    HWND box = nullptr;
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (classOf(window) == L"#32770" && IsWindowVisible(window) && textOf(window) == L"Huevane")
            box = window;
    }
    if (!box) {
        std::printf("no report\n");
        return 1;
    }
    std::printf("caption %s\n", utf8(textOf(box)).c_str());
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring cls = classOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (cls == L"Static" && (style & SS_TYPEMASK) == SS_ICON)
            std::printf("icon %s\n", SendMessageW(child, STM_GETICON, 0, 0) ? "yes" : "none");
        else if (cls == L"Static" && !textOf(child).empty())
            std::printf("text %s\n", utf8(textOf(child)).c_str());
        else if (cls == L"Button")
            std::printf("button %d\n", GetDlgCtrlID(child));
    }
    HWND form = mainWindow();
    std::printf("owner %s\n", GetWindow(box, GW_OWNER) == form ? "form" : "other");
    std::printf("form %s\n", form && IsWindowEnabled(form) ? "enabled" : "disabled");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "geometry")
        return geometry();
    if (command == "defaults")
        return defaults();
    if (command == "formats")
        return formats();
    if (command == "text")
        return text();
    if (command == "hold")
        return hold();
    if (command == "wait") {
        std::printf("waiting\n");
        std::fflush(stdout);
        waitForStdinEnd();
        return 0;
    }
    if (command == "report")
        return report();
    std::fprintf(stderr, "usage: winhelper geometry|formats|text|hold|wait|report\n");
    return 2;
}
