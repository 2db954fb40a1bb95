// The pick's window: the captured virtual screen, the crosshair, the keys and the magnifier.
#include "screenpick.h"

#include "colour.h"
#include "failure.h"
#include "trace.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

namespace Huevane {

namespace {

constexpr wchar_t pickClass[] = L"HuevanePick";
// The capture's layout, which the core's pixel rule reads through these masks.
constexpr Colour::PixelMasks captureMasks{0x00FF0000u, 0x0000FF00u, 0x000000FFu};

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

int width(const RECT &r) { return r.right - r.left; }
int height(const RECT &r) { return r.bottom - r.top; }

[[noreturn]] void failPick() { throw Failure(Messages::pickFailed); }

} // namespace

ScreenPick::ScreenPick(HWND owner, UINT message)
    : m_owner(owner)
    , m_message(message)
{
    try {
        capture();
        createWindow();
    } catch (...) {
        release();
        throw;
    }
}

ScreenPick::~ScreenPick() { release(); }

void ScreenPick::release() noexcept
{
    if (m_handle)
        DestroyWindow(m_handle);
    if (m_memory) {
        SelectObject(m_memory, m_previous);
        DeleteDC(m_memory);
    }
    m_memory = nullptr;
    if (m_picture)
        DeleteObject(m_picture);
    m_picture = nullptr;
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
}

void ScreenPick::capture()
{
    m_screen.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    m_screen.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    m_screen.right = m_screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    m_screen.bottom = m_screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width(m_screen) <= 0 || height(m_screen) <= 0)
        failPick();

    struct
    {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } format{};
    format.header.biSize = sizeof format.header;
    format.header.biWidth = width(m_screen);
    format.header.biHeight = -height(m_screen); // top-down
    format.header.biPlanes = 1;
    format.header.biBitCount = 32;
    format.header.biCompression = BI_BITFIELDS;
    format.masks[0] = captureMasks.red;
    format.masks[1] = captureMasks.green;
    format.masks[2] = captureMasks.blue;

    HDC screen = GetDC(nullptr);
    if (!screen)
        failPick();
    void *bits = nullptr;
    m_picture = CreateDIBSection(
        screen, reinterpret_cast<BITMAPINFO *>(&format), DIB_RGB_COLORS, &bits, nullptr, 0);
    m_memory = m_picture ? CreateCompatibleDC(screen) : nullptr;
    bool copied = false;
    if (m_memory) {
        m_previous = SelectObject(m_memory, m_picture);
        // CAPTUREBLT: layered windows are on the screen the user sees, so in the picture too.
        copied = BitBlt(m_memory,
                        0,
                        0,
                        width(m_screen),
                        height(m_screen),
                        screen,
                        m_screen.left,
                        m_screen.top,
                        SRCCOPY | CAPTUREBLT)
                 != FALSE;
        GdiFlush();
    }
    ReleaseDC(nullptr, screen);
    if (!copied || !bits)
        failPick();
    m_pixels = static_cast<const std::uint32_t *>(bits);
}

void ScreenPick::createWindow()
{
    WNDCLASSEXW windowClass{};
    windowClass.hInstance = instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    windowClass.lpszClassName = pickClass;
    if (!registerClass(windowClass))
        failPick();
    m_font = CreateFontW(-(Colour::magnifierStrip * 2 / 3),
                         0,
                         0,
                         0,
                         FW_NORMAL,
                         FALSE,
                         FALSE,
                         FALSE,
                         DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY,
                         FIXED_PITCH | FF_MODERN,
                         nullptr);
    GetCursorPos(&m_pointer);
    // Topmost and without a taskbar button; owned by the form, so it goes with it.
    CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                    pickClass,
                    L"",
                    WS_POPUP,
                    m_screen.left,
                    m_screen.top,
                    width(m_screen),
                    height(m_screen),
                    m_owner,
                    nullptr,
                    instance(),
                    static_cast<Window *>(this));
    if (!m_handle)
        failPick();
    ShowWindow(m_handle, SW_SHOW);
    SetForegroundWindow(m_handle);
    SetFocus(m_handle);
    // Every press goes to the pick, wherever it is; the cursor is set here since a window
    // holding the capture hears no WM_SETCURSOR.
    SetCapture(m_handle);
    SetCursor(windowClass.hCursor);
    UpdateWindow(m_handle);
    trace("pick open " + std::to_string(m_screen.left) + "," + std::to_string(m_screen.top) + " "
          + std::to_string(width(m_screen)) + "x" + std::to_string(height(m_screen)));
    tracePointer();
}

std::optional<Colour::TColor> ScreenPick::colourAt(POINT screen) const
{
    if (!m_pixels || !PtInRect(&m_screen, screen))
        return std::nullopt;
    const std::size_t x = static_cast<std::size_t>(screen.x - m_screen.left);
    const std::size_t y = static_cast<std::size_t>(screen.y - m_screen.top);
    return Colour::colourOfPixel(m_pixels[y * static_cast<std::size_t>(width(m_screen)) + x],
                                 captureMasks);
}

RECT ScreenPick::magnifierRect() const
{
    // The monitor under the pointer, so that the magnifier never straddles two.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT area = m_screen;
    if (GetMonitorInfoW(MonitorFromPoint(m_pointer, MONITOR_DEFAULTTONEAREST), &monitor))
        area = monitor.rcMonitor;
    const Colour::Box box = Colour::magnifierBox(
        m_pointer.x, m_pointer.y, {area.left, area.top, width(area), height(area)});
    RECT r{box.left, box.top, box.left + box.width, box.top + box.height};
    OffsetRect(&r, -m_screen.left, -m_screen.top);
    return r;
}

void ScreenPick::moveTo(POINT screen)
{
    screen.x = std::clamp(screen.x, m_screen.left, m_screen.right - 1);
    screen.y = std::clamp(screen.y, m_screen.top, m_screen.bottom - 1);
    if (screen.x == m_pointer.x && screen.y == m_pointer.y)
        return;
    const RECT before = magnifierRect();
    m_pointer = screen;
    const RECT after = magnifierRect();
    InvalidateRect(m_handle, &before, FALSE);
    InvalidateRect(m_handle, &after, FALSE);
    // Drawn now, not when the queue is empty: the magnifier keeps up with the pointer.
    UpdateWindow(m_handle);
    tracePointer();
}

void ScreenPick::tracePointer() const
{
    const RECT box = magnifierRect();
    trace("pick at " + std::to_string(m_pointer.x) + "," + std::to_string(m_pointer.y)
          + " magnifier " + std::to_string(box.left + m_screen.left) + ","
          + std::to_string(box.top + m_screen.top));
}

void ScreenPick::paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_handle, &ps);
    const RECT &r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, width(r), height(r), m_memory, r.left, r.top, SRCCOPY);
    paintMagnifier(dc);
    EndPaint(m_handle, &ps);
}

void ScreenPick::paintMagnifier(HDC dc) const
{
    using namespace Colour;
    const RECT box = magnifierRect();
    const auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    const auto fill = [&](const RECT &r, COLORREF colour) {
        SetDCBrushColor(dc, colour);
        FillRect(dc, &r, brush);
    };
    constexpr int half = magnifierCells / 2;
    for (int row = 0; row < magnifierCells; ++row) {
        for (int column = 0; column < magnifierCells; ++column) {
            const POINT pixel{m_pointer.x - half + column, m_pointer.y - half + row};
            const RECT cell{box.left + column * magnifierZoom,
                            box.top + row * magnifierZoom,
                            box.left + (column + 1) * magnifierZoom,
                            box.top + (row + 1) * magnifierZoom};
            // Beyond the screen's edge: the frame's grey, no colour anyone could pick.
            fill(cell, colourAt(pixel).value_or(RGB(128, 128, 128)));
        }
    }
    // The pixel under the pointer: a black and a white ring, seen on any colour.
    RECT middle{box.left + half * magnifierZoom,
                box.top + half * magnifierZoom,
                box.left + (half + 1) * magnifierZoom,
                box.top + (half + 1) * magnifierZoom};
    InflateRect(&middle, 1, 1);
    SetDCBrushColor(dc, RGB(0, 0, 0));
    FrameRect(dc, &middle, brush);
    InflateRect(&middle, -1, -1);
    SetDCBrushColor(dc, RGB(255, 255, 255));
    FrameRect(dc, &middle, brush);

    RECT strip{box.left, box.top + magnifierCells * magnifierZoom, box.right, box.bottom};
    fill(strip, RGB(255, 255, 255));
    const std::optional<TColor> colour = colourAt(m_pointer);
    const std::wstring code
        = colour ? fromUtf8(formatColourCode(redOf(*colour), greenOf(*colour), blueOf(*colour)))
                 : L"";
    const HGDIOBJ font = SelectObject(dc, m_font ? m_font : GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, code.c_str(), -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, font);
    SetDCBrushColor(dc, RGB(0, 0, 0));
    FrameRect(dc, &box, brush);
}

void ScreenPick::end(End how, Colour::TColor colour)
{
    if (m_ended)
        return;
    m_ended = true;
    // Gone from the screen before the owner takes the colour in; the owner destroys it.
    if (GetCapture() == m_handle)
        ReleaseCapture();
    ShowWindow(m_handle, SW_HIDE);
    PostMessageW(m_owner, m_message, how, static_cast<LPARAM>(colour));
}

void ScreenPick::takeAt(POINT screen)
{
    if (const std::optional<Colour::TColor> colour = colourAt(screen))
        end(Taken, *colour);
}

void ScreenPick::key(const Colour::PickKey &key)
{
    switch (key.action) {
    case Colour::PickAction::Move: {
        POINT to{m_pointer.x + key.dx, m_pointer.y + key.dy};
        to.x = std::clamp(to.x, m_screen.left, m_screen.right - 1);
        to.y = std::clamp(to.y, m_screen.top, m_screen.bottom - 1);
        SetCursorPos(to.x, to.y);
        moveTo(to);
        break;
    }
    case Colour::PickAction::Take:
        takeAt(m_pointer);
        break;
    case Colour::PickAction::Cancel:
        end(Cancelled);
        break;
    case Colour::PickAction::None:
        break;
    }
}

LRESULT ScreenPick::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto screenPoint = [&] {
        return POINT{m_screen.left + GET_X_LPARAM(lParam), m_screen.top + GET_Y_LPARAM(lParam)};
    };
    const auto button = [&](Colour::PointerButton which) {
        switch (Colour::pickButtonOf(which)) {
        case Colour::PickAction::Take:
            takeAt(screenPoint());
            break;
        case Colour::PickAction::Cancel:
            end(Cancelled);
            break;
        default:
            break;
        }
        return 0;
    };
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the picture covers every pixel
    case WM_MOUSEMOVE:
        moveTo(screenPoint());
        return 0;
    case WM_LBUTTONDOWN:
        return button(Colour::PointerButton::Left);
    case WM_RBUTTONDOWN:
        return button(Colour::PointerButton::Right);
    case WM_MBUTTONDOWN:
        return button(Colour::PointerButton::Middle);
    case WM_CANCELMODE:
        // The system takes the capture away (a dialog, the secure desktop): the pick is over.
        end(Cancelled);
        return platformMessage(message, wParam, lParam);
    case WM_CLOSE:
        // Closed from outside (a task manager's close): a cancel, and the owner destroys it.
        end(Cancelled);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    default:
        return platformMessage(message, wParam, lParam);
    }
}

} // namespace Huevane
