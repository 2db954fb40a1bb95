#include "controls.h"

#include "Unit1.h"
#include "accessible.h"
#include "failure.h"
#include "faults.h"
#include "trace.h"

#include <windowsx.h>

#include <algorithm>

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

// A child window of one of the platform's own classes, subclassed so that `proc` sees its
// messages first: the platform's procedure goes to `platformProc`, and `self` is found again
// through the window's property `property`.
HWND makeSubclassedChild(HWND parent,
                         int id,
                         const wchar_t *windowClass,
                         const wchar_t *text,
                         DWORD style,
                         const wchar_t *property,
                         void *self,
                         WNDPROC proc,
                         WNDPROC &platformProc)
{
    HWND window = CreateWindowExW(0,
                                  windowClass,
                                  text,
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                                  0,
                                  0,
                                  0,
                                  0,
                                  parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  instance(),
                                  nullptr);
    if (!window)
        return nullptr;
    SetPropW(window, property, self);
    platformProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    return window;
}

} // namespace

// --- TControl ----------------------------------------------------------------------------------

void TControl::create(TForm1 &form, HWND parent, int id)
{
    m_form = &form;
    m_handle = makeWindow(parent, id);
    if (!m_handle)
        throw Huevane::Failure("ウィンドウを作成できません");
    SetWindowLongPtrW(m_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TControl::applyScale(const Scale &scale, HFONT font)
{
    m_scale = scale;
    m_font = font;
    const Layout::Control &l = m_layout;
    const RECT box = scale.rect(l.left, l.top, l.width, l.height);
    SetWindowPos(m_handle,
                 nullptr,
                 box.left,
                 box.top,
                 box.right - box.left,
                 box.bottom - box.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(m_handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    InvalidateRect(m_handle, nullptr, TRUE);
}

void TControl::traceFocus() const { Huevane::trace(std::string("focus ") + m_layout.name); }

bool TControl::answersObject(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) const
{
    if (message != WM_GETOBJECT || !m_form)
        return false;
    const auto object = m_form->accessibility().answer(this, wParam, lParam);
    if (object)
        result = *object;
    return object.has_value();
}

void TControl::fire(Handler handler) const
{
    if (handler && m_form)
        (m_form->*handler)();
}

void TControl::registerClass(const wchar_t *name)
{
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance(), name, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = customProc;
    windowClass.hInstance = instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    if (!RegisterClassExW(&windowClass))
        throw Huevane::Failure("ウィンドウクラスを登録できません");
}

HWND TControl::makeCustom(const wchar_t *className, HWND parent, int id, DWORD style)
{
    registerClass(className);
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
                           this);
}

LRESULT TControl::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_handle, message, wParam, lParam);
}

LRESULT CALLBACK TControl::customProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        auto *control = static_cast<TControl *>(create->lpCreateParams);
        control->m_handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    auto *control = reinterpret_cast<TControl *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control)
        return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    bool answered = false;
    Huevane::guarded([&] {
        if (!control->answersObject(message, wParam, lParam, result))
            result = control->message(message, wParam, lParam);
        answered = true;
    });
    return answered ? result : 0;
}

// --- TShape ------------------------------------------------------------------------------------

HWND TShape::makeWindow(HWND parent, int id) { return makeCustom(L"HuevaneShape", parent, id, 0); }

void TShape::setFill(Colour::TColor colour)
{
    colour &= 0xFFFFFFu;
    if (colour == m_fill)
        return;
    m_fill = colour;
    // Painted once the event is done: several writes in one event show only the last.
    InvalidateRect(m_handle, nullptr, FALSE);
}

void TShape::paint(HDC dc) const
{
    RECT box;
    GetClientRect(m_handle, &box);
    if (m_layout.roundRect)
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    // A colour value has red in the low byte, as a COLORREF has.
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(m_fill));
    HPEN pen = CreatePen(PS_INSIDEFRAME, m_scale.line(), RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (m_layout.roundRect) {
        // Corners follow an ellipse a quarter of the smaller side across.
        const int corner = std::min(box.right, box.bottom) / 4;
        RoundRect(dc, 0, 0, box.right, box.bottom, corner, corner);
    } else {
        Rectangle(dc, 0, 0, box.right, box.bottom);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

LRESULT TShape::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_handle, &ps);
        paint(dc);
        EndPaint(m_handle, &ps);
        if (m_layout.tabOrder < 0 && !m_layout.roundRect) {
            char line[32];
            wsprintfA(line, "paint preview %06X", static_cast<unsigned>(m_fill));
            Huevane::trace(line);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    // The class has no double clicks: the second press of one arrives as a press.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        fire(OnMouseDown);
        return 0;
    default:
        return TControl::message(message, wParam, lParam);
    }
}

// --- TLabel ------------------------------------------------------------------------------------

HWND TLabel::makeWindow(HWND parent, int id) { return makeCustom(L"HuevaneLabel", parent, id, 0); }

void TLabel::applyScale(const Scale &scale, HFONT font)
{
    TControl::applyScale(scale, font);
    const std::wstring text = m_layout.text ? m_layout.text : L"";
    if (text.empty())
        return;
    HDC dc = GetDC(m_handle);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    SetWindowPos(
        m_handle, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TLabel::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_handle, &ps);
        RECT box;
        GetClientRect(m_handle, &box);
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ previous = SelectObject(dc, m_font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const std::wstring text = m_layout.text ? m_layout.text : L"";
        TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, previous);
        EndPaint(m_handle, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return TControl::message(message, wParam, lParam);
    }
}

// --- TPanel ------------------------------------------------------------------------------------

TPanel::TPanel(const Layout::Control &layout)
    : TControl(layout)
    , m_caption(narrowed(layout.text))
{}

HWND TPanel::makeWindow(HWND parent, int id) { return makeCustom(L"HuevanePanel", parent, id, 0); }

void TPanel::setText(const std::string &text)
{
    if (text == m_caption)
        return;
    m_caption = text;
    // The window's text is what the system's own accessibility reads.
    SetWindowTextW(m_handle, widened(m_caption).c_str());
    InvalidateRect(m_handle, nullptr, FALSE);
    if (m_form)
        Huevane::notifyAccessible(m_form->handle(), m_layout, EVENT_OBJECT_NAMECHANGE);
}

void TPanel::paint(HDC dc) const
{
    RECT box;
    GetClientRect(m_handle, &box);
    const int t = m_scale.line();
    const auto strip = [dc](int x, int y, int w, int h, int colour) {
        const RECT r{x, y, x + w, y + h};
        FillRect(dc, &r, GetSysColorBrush(colour));
    };
    // The bottom-right colour takes the two corners where the colours meet.
    const auto bevel = [&](int inset, int topLeft, int bottomRight) {
        const int w = box.right - 2 * inset;
        const int h = box.bottom - 2 * inset;
        strip(inset, inset, w - t, t, topLeft);
        strip(inset, inset, t, h - t, topLeft);
        strip(inset, inset + h - t, w, t, bottomRight);
        strip(inset + w - t, inset, t, h, bottomRight);
    };
    bevel(0, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    bevel(t, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    RECT field{2 * t, 2 * t, box.right - 2 * t, box.bottom - 2 * t};
    FillRect(dc, &field, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ previous = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    std::wstring text = widened(m_caption);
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
        Huevane::trace("paint code " + m_caption);
        return 0;
    }
    case WM_SETFOCUS:
        traceFocus();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return TControl::message(message, wParam, lParam);
    }
}

// --- TScrollBar --------------------------------------------------------------------------------

HWND TScrollBar::makeWindow(HWND parent, int id)
{
    HWND bar = makeSubclassedChild(parent,
                                   id,
                                   L"SCROLLBAR",
                                   L"",
                                   SBS_HORZ,
                                   L"HuevaneScrollBar",
                                   this,
                                   subclassProc,
                                   m_platformProc);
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

LRESULT CALLBACK TScrollBar::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *bar = static_cast<TScrollBar *>(GetPropW(window, L"HuevaneScrollBar"));
    if (!bar)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        // As on any scroll bar, turning the wheel down (or right) moves the thumb right; a notch
        // is one line action, and high-resolution wheels send fractions of one that add up.
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        Huevane::guarded([&] { bar->wheel(message == WM_MOUSEWHEEL ? -delta : delta); });
        return 0;
    }
    LRESULT object = 0;
    if (bar->answersObject(message, wParam, lParam, object))
        return object;
    const LRESULT result = CallWindowProcW(bar->m_platformProc, window, message, wParam, lParam);
    if (message == WM_SETFOCUS)
        Huevane::guarded([bar] { bar->traceFocus(); });
    if (message == WM_NCDESTROY)
        RemovePropW(window, L"HuevaneScrollBar");
    return result;
}

void TScrollBar::setPosition(int value)
{
    value = Colour::clampChannel(value);
    if (value == m_position)
        return;
    m_position = value;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = value;
    SetScrollInfo(m_handle, SB_CTL, &info, TRUE);
    if (m_form)
        Huevane::notifyAccessible(m_form->handle(), m_layout, EVENT_OBJECT_VALUECHANGE);
    fire(OnChange);
}

void TScrollBar::wheel(int rightwards)
{
    m_wheelRemainder += rightwards;
    while (m_wheelRemainder >= WHEEL_DELTA) {
        m_wheelRemainder -= WHEEL_DELTA;
        scroll(SB_LINERIGHT);
    }
    while (m_wheelRemainder <= -WHEEL_DELTA) {
        m_wheelRemainder += WHEEL_DELTA;
        scroll(SB_LINELEFT);
    }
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
    return makeSubclassedChild(parent,
                               id,
                               L"BUTTON",
                               m_layout.text ? m_layout.text : L"",
                               BS_PUSHBUTTON,
                               L"HuevaneButton",
                               this,
                               subclassProc,
                               m_platformProc);
}

LRESULT CALLBACK TButton::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *button = static_cast<TButton *>(GetPropW(window, L"HuevaneButton"));
    if (!button)
        return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    if (button->answersObject(message, wParam, lParam, result))
        return result;
    Huevane::guarded([&] { result = button->buttonMessage(message, wParam, lParam); });
    if (message == WM_NCDESTROY)
        RemovePropW(window, L"HuevaneButton");
    return result;
}

LRESULT TButton::buttonMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto platform = [&] {
        return CallWindowProcW(m_platformProc, m_handle, message, wParam, lParam);
    };
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The platform's button takes the focus and the mouse, then we report the press.
        const LRESULT result = platform();
        press(MK_LBUTTON);
        return result;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        press(MK_RBUTTON);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(MK_MBUTTON);
        return 0;
    case WM_LBUTTONUP: {
        // Cleared first: the platform lets the mouse go inside, which is no interruption.
        const bool held = m_held & MK_LBUTTON;
        m_held &= ~static_cast<UINT>(MK_LBUTTON);
        const LRESULT result = platform(); // the click, when released over the button
        if (held)
            fire(OnMouseUp);
        return result;
    }
    case WM_RBUTTONUP:
        release(MK_RBUTTON);
        return 0;
    case WM_MBUTTONUP:
        release(MK_MBUTTON);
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

void TButton::press(UINT button)
{
    // The release must come back to us wherever the pointer is by then.
    if (GetCapture() != m_handle)
        SetCapture(m_handle);
    m_held |= button;
    fire(OnMouseDown);
}

void TButton::release(UINT button)
{
    if (!(m_held & button))
        return;
    m_held &= ~button;
    if (m_held == 0 && GetCapture() == m_handle)
        ReleaseCapture();
    fire(OnMouseUp);
}

// A press cut short (another window took the mouse, a report opened) is reported as a release,
// so that whatever it started is never left running.
void TButton::interruptPress()
{
    if (m_held == 0)
        return;
    m_held = 0;
    fire(OnMouseUp);
}

// --- TTimer ------------------------------------------------------------------------------------

TTimer::~TTimer() { stop(); }

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        stop();
        Huevane::trace("timer " + std::to_string(m_id) + " off");
        return;
    }
    bool made = SetTimer(m_window, m_id, m_interval, nullptr) != 0;
    if (made && Huevane::failsForTest("timer")) {
        KillTimer(m_window, m_id);
        made = false;
    }
    if (!made)
        throw Huevane::Failure("タイマーを取得できません");
    m_running = true;
    Huevane::trace("timer " + std::to_string(m_id) + " on");
}

void TTimer::stop()
{
    if (!m_running)
        return;
    KillTimer(m_window, m_id);
    m_running = false;
}
