// The floors of the Windows start-up benchmark. Built plain, a bare Win32 window with Huevane's
// frame, place, caption and client size and nothing in it: it paints its background and waits,
// so what it costs to appear is what Windows (or Wine) itself costs for such a window. Built with
// FLOOR_PARTS, the fair floor: the same window as a plain Win32 program of its kind would write
// it, with none of Huevane's code. From the generated layout (data only): the class icon, the
// themed scroll bars and push buttons at their places, the code panel as a child window of its
// own class, and the shapes and labels drawn in the form's paint. Its texts are drawn in the two
// faces Huevane shows (FLOOR_FACE, proportional, and FLOOR_FIXED_FACE, fixed-pitch), named as
// the system has them, each font made once. With FLOOR_DROPS as well, it also takes drops once
// its first frame is painted, as Huevane does (OLE and a drop target that refuses everything):
// what OLE itself costs, for the working set's figure.
//
// Built with: x86_64-w64-mingw32-g++ -std=c++20 -O2 -municode -mwindows -I<generated> ...
//             [-DFLOOR_PARTS [-DFLOOR_DROPS] -include floorfaces.h huevane.res.o] [manifest.o]

#ifndef UNICODE
#define UNICODE
#endif
#include "layout.h"

#include <windows.h>

#ifdef FLOOR_DROPS
#include <ole2.h>
#endif

namespace {

#ifdef FLOOR_PARTS
// The program's fonts: its proportional face, in bold for the labels, and its fixed-pitch one.
HFONT makeFont(const wchar_t *face, int height, bool bold)
{
    LOGFONTW font{};
    font.lfHeight = -height;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

HFONT fonts[3];

HFONT fontFor(const Layout::Control &control)
{
    if (control.kind == Layout::Kind::Panel)
        return fonts[2];
    return control.bold ? fonts[1] : fonts[0];
}

// The first row of that kind (and weight), for its text's height.
int heightOf(Layout::Kind kind, bool bold)
{
    for (const Layout::Control &control : Layout::controls) {
        if (control.kind == kind && control.bold == bold)
            return control.fontHeight;
    }
    return Layout::windowFontHeight;
}

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT box;
    GetClientRect(window, &box);
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &box, EDGE_ETCHED, BF_RECT);
    HGDIOBJ previous = SelectObject(dc, fonts[2]);
    SetBkMode(dc, TRANSPARENT);
    wchar_t text[16];
    GetWindowTextW(window, text, 16);
    DrawTextW(dc, text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, previous);
    EndPaint(window, &paint);
    return 0;
}
#endif

#ifdef FLOOR_DROPS
constexpr UINT firstPaintedMessage = WM_APP + 1;

class RefusingTarget final : public IDropTarget
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (iid != IID_IUnknown && iid != IID_IDropTarget) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject *, DWORD, POINTL, DWORD *effect) override
    {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD *effect) override
    {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject *, DWORD, POINTL, DWORD *effect) override
    {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
};

RefusingTarget target;

// ole32 is looked up, not imported, as in huevane.exe: nothing of it before the first frame.
void takeDrops(HWND window)
{
    HMODULE ole = LoadLibraryW(L"ole32.dll");
    const auto initialize = reinterpret_cast<decltype(&OleInitialize)>(
        reinterpret_cast<void *>(GetProcAddress(ole, "OleInitialize")));
    const auto registerDragDrop = reinterpret_cast<decltype(&RegisterDragDrop)>(
        reinterpret_cast<void *>(GetProcAddress(ole, "RegisterDragDrop")));
    if (initialize && registerDragDrop && SUCCEEDED(initialize(nullptr)))
        registerDragDrop(window, &target);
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
        } else if (control.kind == Layout::Kind::Label) {
            HGDIOBJ previous = SelectObject(dc, fontFor(control));
            DrawTextW(dc, control.text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            SelectObject(dc, previous);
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
#ifdef FLOOR_DROPS
        static bool painted = false;
        if (!painted)
            PostMessageW(window, firstPaintedMessage, 0, 0);
        painted = true;
        return 0;
    case firstPaintedMessage:
        takeDrops(window);
#endif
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
#ifdef FLOOR_PARTS
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance,
                                                        L"MAINICON",
                                                        IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON),
                                                        0));
    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof panelClass;
    panelClass.lpfnWndProc = panelProc;
    panelClass.hInstance = instance;
    panelClass.hCursor = windowClass.hCursor;
    panelClass.lpszClassName = L"HuevaneFloorPanel";
    if (!RegisterClassExW(&panelClass))
        return 1;
    fonts[0] = makeFont(FLOOR_FACE, heightOf(Layout::Kind::Button, false), false);
    fonts[1] = makeFont(FLOOR_FACE, heightOf(Layout::Kind::Label, true), true);
    fonts[2] = makeFont(FLOOR_FIXED_FACE, heightOf(Layout::Kind::Panel, false), false);
#endif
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
        const bool panel = control.kind == Layout::Kind::Panel;
        if (!bar && !panel && control.kind != Layout::Kind::Button)
            continue;
        const DWORD kind = bar ? SBS_HORZ : panel ? 0 : WS_TABSTOP | BS_PUSHBUTTON;
        HWND child = CreateWindowExW(0,
                                     bar     ? L"SCROLLBAR"
                                     : panel ? L"HuevaneFloorPanel"
                                             : L"BUTTON",
                                     control.text ? control.text : L"",
                                     WS_CHILD | WS_VISIBLE | kind,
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
        } else if (!panel) {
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
