// The floors of the Windows start-up benchmark. Built plain, a bare Win32 window with Huevane's
// frame, place, caption and client size and nothing in it: it paints its background and waits,
// so what it costs to appear is what Windows (or Wine) itself costs for such a window. Built with
// FLOOR_PARTS, the same window with the parts Huevane takes from the system, used as a plain
// Win32 program would use them, and none of Huevane's own code: from the generated layout (data
// only), the themed scroll bars and push buttons at their places, and the shapes, labels and code
// text drawn in the layout's faces, which the font mapper finds for a Japanese request.
//
// Built with: x86_64-w64-mingw32-g++ -std=c++20 -O2 -municode -mwindows -I<generated> ...
//             [-DFLOOR_PARTS] [manifest.o]

#ifndef UNICODE
#define UNICODE
#endif
#include "layout.h"

#include <windows.h>

namespace {

#ifdef FLOOR_PARTS
HFONT fontFor(const Layout::Control &control)
{
    LOGFONTW font{};
    font.lfHeight = -control.fontHeight;
    font.lfWeight = control.bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynW(font.lfFaceName, control.face ? control.face : Layout::windowFace, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}
#endif

void paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
#ifdef FLOOR_PARTS
    SetBkMode(dc, TRANSPARENT);
    for (const Layout::Control &control : Layout::controls) {
        RECT box{
            control.left, control.top, control.left + control.width, control.top + control.height};
        if (control.kind == Layout::Kind::Shape) {
            HBRUSH fill = CreateSolidBrush(control.fill);
            HGDIOBJ previous = SelectObject(dc, fill);
            if (control.roundRect)
                RoundRect(dc, box.left, box.top, box.right, box.bottom, 8, 8);
            else
                Rectangle(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, previous);
            DeleteObject(fill);
        } else if (control.kind == Layout::Kind::Label || control.kind == Layout::Kind::Panel) {
            HFONT font = fontFor(control);
            HGDIOBJ previous = SelectObject(dc, font);
            if (control.kind == Layout::Kind::Panel)
                DrawEdge(dc, &box, BDR_RAISEDOUTER, BF_RECT);
            DrawTextW(dc,
                      control.text,
                      -1,
                      &box,
                      DT_SINGLELINE | DT_VCENTER
                          | (control.kind == Layout::Kind::Panel ? DT_CENTER : DT_LEFT));
            SelectObject(dc, previous);
            DeleteObject(font);
        }
    }
#endif
    EndPaint(window, &paint);
}

LRESULT CALLBACK floorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = floorProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"HuevaneFloor";
    if (!RegisterClassExW(&windowClass))
        return 1;

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, Layout::clientWidth, Layout::clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateWindowExW(0,
                                  windowClass.lpszClassName,
                                  Layout::caption,
                                  style,
                                  211,
                                  120,
                                  frame.right - frame.left,
                                  frame.bottom - frame.top,
                                  nullptr,
                                  nullptr,
                                  instance,
                                  nullptr);
    if (!window)
        return 1;
#ifdef FLOOR_PARTS
    int id = 100;
    for (const Layout::Control &control : Layout::controls) {
        const bool bar = control.kind == Layout::Kind::ScrollBar;
        if (!bar && control.kind != Layout::Kind::Button)
            continue;
        HWND child
            = CreateWindowExW(0,
                              bar ? L"SCROLLBAR" : L"BUTTON",
                              control.text ? control.text : L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | (bar ? SBS_HORZ : BS_PUSHBUTTON),
                              control.left,
                              control.top,
                              control.width,
                              control.height,
                              window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)),
                              instance,
                              nullptr);
        if (!child)
            return 1;
        if (bar) {
            SetScrollRange(child, SB_CTL, 0, 255, FALSE);
            SetScrollPos(child, SB_CTL, 255, FALSE);
        } else {
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(control)), FALSE);
        }
    }
#endif
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
#ifdef FLOOR_PARTS
        if (IsDialogMessageW(window, &message))
            continue;
#endif
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
