// The window's controls: the shapes, labels, code panel, sliders, buttons and timers.
#include "controls.h"

#include "failure.h"
#include "faults.h"
#include "outline.h"
#include "trace.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::wstring widened(const std::string &ascii) { return {ascii.begin(), ascii.end()}; }

std::string narrowed(const wchar_t *text)
{
    std::string ascii;
    for (; text && *text; ++text)
        ascii.push_back(static_cast<char>(*text));
    return ascii;
}

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// The core's grid lines of a control in its box at this resolution: at 96 dpi every line stays
// put; at another the outlines and bevels are line() device pixels on every side.
class BoxGrid
{
public:
    BoxGrid(const Layout::Control &layout, const RECT &box, int thickness, int edge)
        : m_columns(lines(layout.width, box.right - box.left, thickness, edge))
        , m_rows(lines(layout.height, box.bottom - box.top, thickness, edge))
    {}

    RECT cells(const Colour::PixelBox &pixels) const
    {
        return {at(m_columns, pixels.x),
                at(m_rows, pixels.y),
                at(m_columns, pixels.x + pixels.width),
                at(m_rows, pixels.y + pixels.height)};
    }

private:
    static std::vector<double> lines(int count, int device, int thickness, int edge)
    {
        return Colour::gridLines(0, count, count > 0 ? double(device) / count : 1, thickness, edge);
    }
    static LONG at(const std::vector<double> &grid, int line)
    {
        return std::lround(
            grid[static_cast<std::size_t>(std::clamp(line, 0, int(grid.size()) - 1))]);
    }

    std::vector<double> m_columns;
    std::vector<double> m_rows;
};

} // namespace

// --- TControl ----------------------------------------------------------------------------------

void TControl::create(HWND parent, int id)
{
    m_parent = parent;
    if (!makeWindow(parent, id))
        throw Huevane::Failure(Huevane::Messages::cannotCreateWindow);
}

void TControl::applyScale(const Scale &scale, HFONT font)
{
    m_scale = scale;
    m_font = font;
    const Layout::Control &l = m_layout;
    m_box = scale.rect(l.left, l.top, l.width, l.height);
    place(m_box);
    SendMessageW(m_handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (IsWindowVisible(m_handle))
        InvalidateRect(m_handle, nullptr, TRUE);
}

void TControl::traceFocus() const { Huevane::trace(std::string("focus ") + m_layout.name); }

std::optional<LRESULT> TControl::accessibleObject(WPARAM wParam, LPARAM lParam) noexcept
{
    if (!m_accessibility)
        return std::nullopt;
    return m_accessibility->answer(this, wParam, lParam);
}

void TControl::notifyAccessible(DWORD event) const
{
    Huevane::notifyAccessible(m_parent, m_layout, event);
}

HWND TControl::makeCustom(const wchar_t *className, HWND parent, int id, DWORD style)
{
    WNDCLASSEXW windowClass{};
    windowClass.hInstance = instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    if (!registerClass(windowClass))
        throw Huevane::Failure(Huevane::Messages::cannotRegisterWindowClass);
    return CreateWindowExW(0,
                           className,
                           m_layout.text ? m_layout.text : L"",
                           WS_CHILD | WS_VISIBLE | style,
                           0,
                           0,
                           0,
                           0,
                           parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           instance(),
                           static_cast<Window *>(this));
}

HWND TControl::makePlatform(const wchar_t *className, HWND parent, int id, DWORD style)
{
    HWND window = CreateWindowExW(0,
                                  className,
                                  m_layout.text ? m_layout.text : L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                                  0,
                                  0,
                                  0,
                                  0,
                                  parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  instance(),
                                  nullptr);
    if (window)
        subclass(window);
    return window;
}

// --- TGraphicControl ---------------------------------------------------------------------------

void TGraphicControl::create(HWND parent, int) { m_parent = parent; }

void TGraphicControl::applyScale(const Scale &scale, HFONT font)
{
    invalidate();
    m_scale = scale;
    m_font = font;
    const Layout::Control &l = m_layout;
    m_box = scale.rect(l.left, l.top, l.width, l.height);
    invalidate();
}

// A window not yet shown is painted whole when it is: under Wine each invalidation is a request
// to the server, some fifty of them while the window is built.
void TGraphicControl::invalidate() const
{
    if (IsWindowVisible(m_parent))
        InvalidateRect(m_parent, &m_box, FALSE);
}

// --- TShape ------------------------------------------------------------------------------------

void TShape::setFill(Colour::TColor colour)
{
    Colour::applyFill(m_fill, colour, [this](Colour::TColor fill) {
        m_fill = fill;
        invalidate();
    });
}

void TShape::paint(HDC dc) const
{
    const int width = m_box.right - m_box.left;
    const int height = m_box.bottom - m_box.top;
    const RECT box{0, 0, width, height};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    // A colour value has red in the low byte, as a COLORREF has.
    HBRUSH fill = CreateSolidBrush(static_cast<COLORREF>(m_fill));
    HBRUSH outline = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const BoxGrid grid(m_layout, m_box, m_scale.line(), 1);
    for (const Colour::InkBox &each :
         Colour::shapePicture(m_layout.width, m_layout.height, m_layout.roundRect)) {
        const RECT cells = grid.cells(each.box);
        FillRect(dc, &cells, each.ink == Colour::Ink::Outline ? outline : fill);
    }
    DeleteObject(fill);
    if (m_layout.name == Colour::previewShape) {
        char line[32];
        wsprintfA(line, "paint preview %06X", static_cast<unsigned>(m_fill));
        Huevane::trace(line);
    }
}

// --- TLabel ------------------------------------------------------------------------------------

void TLabel::applyScale(const Scale &scale, HFONT font)
{
    TGraphicControl::applyScale(scale, font);
    const std::wstring text = m_layout.text ? m_layout.text : L"";
    if (text.empty())
        return;
    HDC dc = GetDC(m_parent);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(m_parent, dc);
    invalidate();
    m_box.right = m_box.left + extent.cx;
    m_box.bottom = m_box.top + extent.cy;
    invalidate();
}

void TLabel::paint(HDC dc) const
{
    const RECT box{0, 0, m_box.right - m_box.left, m_box.bottom - m_box.top};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ previous = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::wstring text = m_layout.text ? m_layout.text : L"";
    TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, previous);
}

// --- TPanel ------------------------------------------------------------------------------------

TPanel::TPanel(const Layout::Control &layout)
    : TControl(layout)
    , m_shown(narrowed(layout.text))
{}

HWND TPanel::makeWindow(HWND parent, int id) { return makeCustom(L"HuevanePanel", parent, id, 0); }

void TPanel::setText(const std::string &text)
{
    if (!m_shown.change(text))
        return;
    // The window's text is what the system's own accessibility reads.
    SetWindowTextW(m_handle, widened(m_shown.text()).c_str());
    InvalidateRect(m_handle, nullptr, FALSE);
    notifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void TPanel::paint(HDC dc) const
{
    RECT client;
    GetClientRect(m_handle, &client);
    const BoxGrid grid(m_layout, client, m_scale.line(), 2);
    const auto colourOf = [](Colour::Shade shade) {
        switch (shade) {
        case Colour::Shade::Highlight:
            return COLOR_BTNHIGHLIGHT;
        case Colour::Shade::Shadow:
            return COLOR_BTNSHADOW;
        case Colour::Shade::Face:
            break;
        }
        return COLOR_BTNFACE;
    };
    const auto picture = Colour::panelPicture(m_layout.width, m_layout.height);
    for (const Colour::ShadeBox &box : picture) {
        const RECT cells = grid.cells(box.box);
        FillRect(dc, &cells, GetSysColorBrush(colourOf(box.shade)));
    }
    RECT field = grid.cells(picture.back().box);
    HGDIOBJ previous = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    std::wstring text = widened(m_shown.text());
    DrawTextW(dc,
              text.data(),
              static_cast<int>(text.size()),
              &field,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
}

LRESULT TPanel::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_handle, &ps);
        paint(dc);
        EndPaint(m_handle, &ps);
        Huevane::trace("paint code " + m_shown.text());
        return 0;
    }
    case WM_SETFOCUS:
        traceFocus();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return platformMessage(message, wParam, lParam);
    }
}

// --- TScrollBar --------------------------------------------------------------------------------

HWND TScrollBar::makeWindow(HWND parent, int id)
{
    HWND bar = makePlatform(L"SCROLLBAR", parent, id, SBS_HORZ);
    if (!bar)
        return nullptr;
    // No page: the thumb is the standard size and every position up to 255 can be reached.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = Colour::channelMin;
    info.nMax = Colour::channelMax;
    info.nPage = 0;
    info.nPos = m_position;
    SetScrollInfo(bar, SB_CTL, &info, FALSE);
    return bar;
}

LRESULT TScrollBar::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // As on any scroll bar, turning the wheel down (or tilting it right) moves the thumb
        // right.
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        for (int steps = m_wheel.add(message == WM_MOUSEWHEEL ? -delta : delta); steps != 0;
             steps += steps > 0 ? -1 : +1)
            scroll(steps > 0 ? SB_LINERIGHT : SB_LINELEFT);
        return 0;
    }
    case WM_SETFOCUS: {
        const LRESULT result = platformMessage(message, wParam, lParam);
        traceFocus();
        return result;
    }
    default:
        return platformMessage(message, wParam, lParam);
    }
}

void TScrollBar::setPosition(int value)
{
    Colour::applyPosition(m_position, value, [this](int position) {
        m_position = position;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = position;
        SetScrollInfo(m_handle, SB_CTL, &info, TRUE);
        notifyAccessible(EVENT_OBJECT_VALUECHANGE);
        fire(OnChange);
    });
}

void TScrollBar::scroll(int code)
{
    switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
        setPosition(m_position - 1);
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        setPosition(m_position + 1);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 32-bit track position; the message's own is 16 bits.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(m_handle, SB_CTL, &info);
        setPosition(info.nTrackPos);
        break;
    }
    case SB_LEFT:
        setPosition(Colour::channelMin);
        break;
    case SB_RIGHT:
        setPosition(Colour::channelMax);
        break;
    default: // SB_ENDSCROLL
        break;
    }
}

// --- TButton -----------------------------------------------------------------------------------

HWND TButton::makeWindow(HWND parent, int id)
{
    return makePlatform(L"BUTTON", parent, id, BS_PUSHBUTTON);
}

Handler *TButton::handlerOf(Colour::Event event)
{
    switch (event) {
    case Colour::Event::MouseDown:
        return &OnMouseDown;
    case Colour::Event::MouseUp:
        return &OnMouseUp;
    case Colour::Event::Click:
        return &OnClick;
    default:
        return nullptr;
    }
}

LRESULT TButton::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto platform = [&] {
        return platformMessage(message, wParam, lParam);
    };
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The platform's button takes the focus and the mouse, then we report the press.
        const LRESULT result = platform();
        press(Colour::PointerButton::Left);
        return result;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        press(Colour::PointerButton::Right);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(Colour::PointerButton::Middle);
        return 0;
    case WM_LBUTTONUP: {
        // Counted first: the platform lets the mouse go inside, which is no interruption.
        const bool held = m_presses.release(Colour::PointerButton::Left);
        const LRESULT result = platform(); // the click, when released over the button
        if (held)
            fire(OnMouseUp);
        return result;
    }
    case WM_RBUTTONUP:
        release(Colour::PointerButton::Right);
        return 0;
    case WM_MBUTTONUP:
        release(Colour::PointerButton::Middle);
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        interruptPress();
        return platform();
    case WM_SETFOCUS: {
        const LRESULT result = platform();
        SendMessageW(m_handle, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        traceFocus();
        return result;
    }
    case WM_KILLFOCUS: {
        SendMessageW(m_handle, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        return platform();
    }
    default:
        return platform();
    }
}

void TButton::press(Colour::PointerButton button)
{
    // The release must come back to us wherever the pointer is by then.
    if (GetCapture() != m_handle)
        SetCapture(m_handle);
    if (m_presses.press(button))
        fire(OnMouseDown);
}

void TButton::release(Colour::PointerButton button)
{
    if (!m_presses.release(button))
        return;
    if (!m_presses.held() && GetCapture() == m_handle)
        ReleaseCapture();
    fire(OnMouseUp);
}

// Another window took the mouse, or a report opened.
void TButton::interruptPress()
{
    if (m_presses.cutShort())
        fire(OnMouseUp);
}

// --- TTimer ------------------------------------------------------------------------------------

void TTimer::setEnabled(bool enabled)
{
    const bool was = m_switch.enabled();
    m_switch.setEnabled(enabled);
    if (m_switch.enabled() != was)
        Huevane::trace("timer " + std::to_string(m_id) + (enabled ? " on" : " off"));
}

bool TTimer::startSystemTimer(int milliseconds)
{
    bool made = SetTimer(m_window, m_id, static_cast<UINT>(milliseconds), nullptr) != 0;
    if (made && Huevane::failsForTest("timer")) {
        KillTimer(m_window, m_id);
        made = false;
    }
    return made;
}

void TTimer::stopSystemTimer() { KillTimer(m_window, m_id); }
