#include "Unit1.h"

#include "clipboard.h"
#include "failure.h"
#include "faults.h"
#include "palette.h"
#include "placement.h"
#include "ramp.h"
#include "trace.h"

#include <algorithm>
#include <string>
#include <string_view>

TForm1 *Form1 = nullptr;

namespace {

constexpr UINT rampInterval = 50; // milliseconds per step of "Dark" and "Bright"
constexpr int firstControlId = 100;
constexpr wchar_t formClass[] = L"HuevaneTForm1";
constexpr wchar_t applicationClass[] = L"HuevaneApplication";
constexpr DWORD formStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD formExStyle = 0;
// The outer top-left corner, at 96 dpi.
constexpr int formLeft = 211;
constexpr int formTop = 120;

// A control's row of the layout; a name the layout lacks does not compile.
consteval const Layout::Control &row(std::string_view name)
{
    for (const Layout::Control &control : Layout::controls) {
        if (name == control.name)
            return control;
    }
    throw "no such control in the layout";
}

const Colour::Preset &preset(int swatchNumber)
{
    return Colour::presets[static_cast<std::size_t>(swatchNumber - 2)];
}

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

int systemDpi()
{
    using GetDpiForSystemFunction = UINT(WINAPI *)();
    const auto getDpi = reinterpret_cast<GetDpiForSystemFunction>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
    if (getDpi)
        return static_cast<int>(getDpi());
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

[[noreturn]] void failStart(const char *what) { throw Huevane::Failure(what); }

// A step of the start that a test build can make fail, as the system might.
bool refused(bool failed, const char *step) { return failed || Huevane::failsForTest(step); }

} // namespace

TForm1::TForm1()
    : ScrollBar1(row("ScrollBar1"))
    , ScrollBar2(row("ScrollBar2"))
    , ScrollBar3(row("ScrollBar3"))
    , Shape1(row("Shape1"))
    , Shape2(row("Shape2"))
    , Shape3(row("Shape3"))
    , Shape4(row("Shape4"))
    , Shape5(row("Shape5"))
    , Shape6(row("Shape6"))
    , Shape7(row("Shape7"))
    , Shape8(row("Shape8"))
    , Shape9(row("Shape9"))
    , Shape10(row("Shape10"))
    , Shape11(row("Shape11"))
    , Shape12(row("Shape12"))
    , Shape13(row("Shape13"))
    , Shape14(row("Shape14"))
    , Shape15(row("Shape15"))
    , Shape16(row("Shape16"))
    , Shape17(row("Shape17"))
    , Button1(row("Button1"))
    , Button3(row("Button3"))
    , Label1(row("Label1"))
    , Label2(row("Label2"))
    , Label3(row("Label3"))
    , Timer1(1)
    , Timer2(2)
    , Button2(row("Button2"))
    , Panel1(row("Panel1"))
{
    try {
        m_controls = controlsInCreationOrder();
        createWindow();
        Timer1.attach(m_handle);
        Timer1.setInterval(rampInterval);
        Timer2.attach(m_handle);
        Timer2.setInterval(rampInterval);
        bindEvents();
    } catch (...) {
        // No destructor runs for a form whose construction failed: the windows it made would
        // outlive it and, pointing to it, take the report's messages into freed memory.
        destroyWindows();
        throw;
    }
}

TForm1::~TForm1()
{
    destroyWindows();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::destroyWindows() noexcept
{
    m_destroying = true;
    m_accessibility.detach();
    // Destroying the window cuts a held press short; that release must reach no handler of a
    // form that is half gone: the event table ends here.
    for (TControl *control : m_controls) {
        if (auto *button = dynamic_cast<TButton *>(control)) {
            button->OnMouseDown = nullptr;
            button->OnMouseUp = nullptr;
            button->OnClick = nullptr;
        }
    }
    if (m_handle)
        DestroyWindow(m_handle);
    if (m_clipboardOwner)
        DestroyWindow(m_clipboardOwner);
    m_clipboardOwner = nullptr;
}

std::vector<TControl *> TForm1::controlsInCreationOrder()
{
    TControl *const members[]
        = {&ScrollBar1, &ScrollBar2, &ScrollBar3, &Shape1,  &Shape2,  &Shape3,  &Shape4,
           &Shape5,     &Shape6,     &Shape7,     &Shape8,  &Shape9,  &Shape10, &Shape11,
           &Shape12,    &Shape13,    &Shape14,    &Shape15, &Shape16, &Shape17, &Button1,
           &Button3,    &Label1,     &Label2,     &Label3,  &Button2, &Panel1};
    std::vector<TControl *> ordered;
    for (const Layout::Control &control : Layout::controls) {
        for (TControl *member : members) {
            if (&member->layout() == &control)
                ordered.push_back(member);
        }
    }
    if (ordered.size() != std::size(members))
        failStart("レイアウトとフォームが一致しません");
    return ordered;
}

void TForm1::createWindow()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = formClass;
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance(),
                                                      L"MAINICON",
                                                      IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON),
                                                      GetSystemMetrics(SM_CYICON),
                                                      LR_DEFAULTCOLOR));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance(),
                                                        L"MAINICON",
                                                        IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON),
                                                        LR_DEFAULTCOLOR));
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        failStart("ウィンドウクラスを登録できません");

    WNDCLASSEXW ownerClass{};
    ownerClass.cbSize = sizeof ownerClass;
    ownerClass.lpfnWndProc = DefWindowProcW;
    ownerClass.hInstance = instance();
    ownerClass.lpszClassName = applicationClass;
    if (!RegisterClassExW(&ownerClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        failStart("ウィンドウクラスを登録できません");
    m_clipboardOwner = CreateWindowExW(0,
                                       applicationClass,
                                       Layout::caption,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       HWND_MESSAGE,
                                       nullptr,
                                       instance(),
                                       nullptr);
    if (!m_clipboardOwner)
        failStart("ウィンドウを作成できません");

    m_handle = CreateWindowExW(formExStyle,
                               formClass,
                               Layout::caption,
                               formStyle,
                               formLeft,
                               formTop,
                               Layout::clientWidth,
                               Layout::clientHeight,
                               nullptr,
                               nullptr,
                               instance(),
                               this);
    if (refused(!m_handle, "window"))
        failStart("ウィンドウを作成できません");

    int id = firstControlId;
    for (TControl *control : m_controls) {
        // Half the controls made, as a system short of windows would leave it.
        if (id - firstControlId == static_cast<int>(m_controls.size()) / 2
            && Huevane::failsForTest("control"))
            failStart("ウィンドウを作成できません");
        control->create(*this, m_handle, id++);
    }
    // The focus list in tab order; shapes and labels never take the focus.
    for (int order = 0; order < Layout::focusListSize; ++order) {
        for (TControl *control : m_controls) {
            if (control->layout().tabOrder == order)
                m_focusList.push_back(control);
        }
    }
    applyScale(systemDpi());
    const RECT frame = frameFor(m_scale, m_scale.px(formLeft), m_scale.px(formTop));
    placeFrame(Huevane::keptInside(frame, Huevane::workAreaFor(frame)));
    m_accessibility.attach(m_handle, m_controls, m_scale);
}

void TForm1::placeFrame(const RECT &frame)
{
    const auto place = [this](const RECT &outer) {
        SetWindowPos(m_handle,
                     nullptr,
                     outer.left,
                     outer.top,
                     outer.right - outer.left,
                     outer.bottom - outer.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(frame);
    // The frame was reckoned for the new resolution's borders; where the system draws them
    // otherwise (the title bar keeps its height), the client area is put right by the rest.
    RECT client{};
    GetClientRect(m_handle, &client);
    const int wider = m_scale.px(Layout::clientWidth) - client.right;
    const int taller = m_scale.px(Layout::clientHeight) - client.bottom;
    if (wider != 0 || taller != 0)
        place({frame.left, frame.top, frame.right + wider, frame.bottom + taller});
}

// Every control placed and given its fonts for this resolution; the window is not moved.
void TForm1::applyScale(int dpi)
{
    Scale scale;
    scale.dpi = dpi;
    m_fonts.clear();
    if (dpi != USER_DEFAULT_SCREEN_DPI) {
        Scale design;
        const int designHeight = measuredTextHeight(
            m_fonts.get(Layout::windowFace, Layout::windowFontHeight, false, design));
        const int height = measuredTextHeight(
            m_fonts.get(Layout::windowFace, Layout::windowFontHeight, false, scale));
        if (designHeight > 0 && height > 0)
            scale.factor = static_cast<double>(height) / designHeight;
    }
    m_scale = scale;
    for (TControl *control : m_controls) {
        const Layout::Control &l = control->layout();
        const wchar_t *face = l.face ? l.face : Layout::windowFace;
        control->applyScale(scale, m_fonts.get(face, l.fontHeight, l.bold, scale));
    }
}

// The outer rectangle whose client area is the layout's, its top-left corner at (left, top).
RECT TForm1::frameFor(const Scale &scale, int left, int top) const
{
    RECT frame{0, 0, scale.px(Layout::clientWidth), scale.px(Layout::clientHeight)};
    using AdjustForDpi = BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi)
        adjustForDpi(&frame, formStyle, FALSE, formExStyle, static_cast<UINT>(scale.dpi));
    else
        AdjustWindowRectEx(&frame, formStyle, FALSE, formExStyle);
    OffsetRect(&frame, left - frame.left, top - frame.top);
    return frame;
}

void TForm1::bindEvents()
{
    // The complete event table: no other control, nor the window itself, has a handler.
    ScrollBar1.OnChange = &TForm1::ScrollBar1Change;
    ScrollBar2.OnChange = &TForm1::ScrollBar2Change;
    ScrollBar3.OnChange = &TForm1::ScrollBar3Change;
    Shape2.OnMouseDown = &TForm1::Shape2MouseDown;
    Shape3.OnMouseDown = &TForm1::Shape3MouseDown;
    Shape4.OnMouseDown = &TForm1::Shape4MouseDown;
    Shape5.OnMouseDown = &TForm1::Shape5MouseDown;
    Shape6.OnMouseDown = &TForm1::Shape6MouseDown;
    Shape7.OnMouseDown = &TForm1::Shape7MouseDown;
    Shape8.OnMouseDown = &TForm1::Shape8MouseDown;
    Shape9.OnMouseDown = &TForm1::Shape9MouseDown;
    Shape10.OnMouseDown = &TForm1::Shape10MouseDown;
    Shape11.OnMouseDown = &TForm1::Shape11MouseDown;
    Shape12.OnMouseDown = &TForm1::Shape12MouseDown;
    Shape13.OnMouseDown = &TForm1::Shape13MouseDown;
    Shape14.OnMouseDown = &TForm1::Shape14MouseDown;
    Shape15.OnMouseDown = &TForm1::Shape15MouseDown;
    Shape16.OnMouseDown = &TForm1::Shape16MouseDown;
    Shape17.OnMouseDown = &TForm1::Shape17MouseDown;
    Button2.OnMouseDown = &TForm1::Button2MouseDown;
    Button2.OnMouseUp = &TForm1::Button2MouseUp;
    Button3.OnMouseDown = &TForm1::Button3MouseDown;
    Button3.OnMouseUp = &TForm1::Button3MouseUp;
    Timer1.OnTimer = &TForm1::Timer1Timer;
    Timer2.OnTimer = &TForm1::Timer2Timer;
    Button1.OnClick = &TForm1::Button1Click;
}

void TForm1::show()
{
    ShowWindow(m_handle, SW_SHOW);
    UpdateWindow(m_handle);
}

TControl *TForm1::controlOf(HWND window) const
{
    for (TControl *control : m_controls) {
        if (control->handle() == window)
            return control;
    }
    return nullptr;
}

int TForm1::focusIndex(HWND window) const
{
    for (std::size_t i = 0; i < m_focusList.size(); ++i) {
        if (m_focusList[i]->handle() == window)
            return static_cast<int>(i);
    }
    return -1;
}

void TForm1::moveFocus(int step, bool tabStopsOnly)
{
    const int count = static_cast<int>(m_focusList.size());
    const int current = focusIndex(GetFocus());
    if (count == 0 || current < 0)
        return;
    int next = current;
    do {
        next = (next + step + count) % count;
    } while (next != current && tabStopsOnly && !m_focusList[next]->isTabStop());
    SetFocus(m_focusList[next]->handle());
}

bool TForm1::preTranslate(const MSG &message)
{
    if (message.message != WM_KEYDOWN)
        return false;
    const int index = focusIndex(message.hwnd);
    if (index < 0)
        return false;
    TControl *focused = m_focusList[index];
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool onSlider = dynamic_cast<TScrollBar *>(focused) != nullptr;
    switch (message.wParam) {
    case VK_TAB:
        if (control)
            return false;
        moveFocus(shift ? -1 : +1, true);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // A slider takes the arrows itself, as scroll actions.
        if (onSlider || shift || control)
            return false;
        moveFocus(message.wParam == VK_RIGHT || message.wParam == VK_DOWN ? +1 : -1, false);
        return true;
    case VK_RETURN: {
        // Enter clicks the focused push button on every press, the keyboard's repeats of a
        // held key included, as the Qt window does; elsewhere it does nothing.
        if (auto *button = dynamic_cast<TButton *>(focused); button && !shift && !control) {
            const int id = GetDlgCtrlID(button->handle());
            SendMessageW(m_handle,
                         WM_COMMAND,
                         MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button->handle()));
        }
        return true;
    }
    case VK_ESCAPE:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        auto *form = static_cast<TForm1 *>(create->lpCreateParams);
        form->m_handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto *form = reinterpret_cast<TForm1 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    bool answered = false;
    Huevane::guarded([&] {
        result = form->message(message, wParam, lParam);
        answered = true;
    });
    return answered ? result : 0;
}

LRESULT TForm1::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL:
        if (auto *bar = dynamic_cast<TScrollBar *>(controlOf(reinterpret_cast<HWND>(lParam))))
            bar->scroll(LOWORD(wParam));
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            if (auto *button = dynamic_cast<TButton *>(controlOf(reinterpret_cast<HWND>(lParam))))
                button->fire(button->OnClick);
        }
        return 0;
    case WM_TIMER:
        if (wParam == Timer1.id() && Timer1.OnTimer)
            (this->*Timer1.OnTimer)();
        else if (wParam == Timer2.id() && Timer2.OnTimer)
            (this->*Timer2.OnTimer)();
        return 0;
    case WM_ACTIVATE:
        // The focus comes back to the control that last had it, at first "Clipboard".
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (controlOf(GetFocus()))
                m_lastFocus = GetFocus();
        } else if (!HIWORD(wParam)) {
            HWND target = m_lastFocus
                              ? m_lastFocus
                              : (m_focusList.empty() ? nullptr : m_focusList.front()->handle());
            if (target)
                SetFocus(target);
            Huevane::trace("active");
        }
        return 0;
    case WM_DPICHANGED: {
        // Sent by the system, but anyone can post it: what is not sound is not obeyed.
        const auto change = Huevane::dpiChange(wParam, lParam);
        if (!change) {
            Huevane::trace("dpi change refused");
            return 0;
        }
        applyScale(change->dpi);
        placeFrame(frameFor(m_scale, change->suggested.left, change->suggested.top));
        Huevane::trace("dpi " + std::to_string(change->dpi));
        return 0;
    }
    case WM_GETMINMAXINFO: {
        // The system would cut a window larger than the screen down to the screen; it keeps its
        // layout's size, and the rest is reached by moving it.
        auto *limits = reinterpret_cast<MINMAXINFO *>(lParam);
        const RECT frame = frameFor(m_scale, 0, 0);
        limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, frame.right);
        limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, frame.bottom);
        return 0;
    }
    case WM_GETOBJECT:
        if (const auto object = m_accessibility.answer(nullptr, wParam, lParam))
            return *object;
        return DefWindowProcW(m_handle, message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
        // The system tells top-level windows only; the controls hear it from the form. All that
        // is painted here takes the new colours on its next paint, which this asks for.
        for (TControl *control : m_controls) {
            if (control->handle())
                SendMessageW(control->handle(), WM_SYSCOLORCHANGE, wParam, lParam);
        }
        RedrawWindow(m_handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Huevane::trace("colours changed");
        return 0;
    case WM_DESTROY:
        Timer1.setEnabled(false);
        Timer2.setEnabled(false);
        // A start that failed destroys its windows before the report, whose box must stay.
        if (!m_destroying)
            PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY: {
        HWND window = m_handle;
        m_handle = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        return DefWindowProcW(m_handle, message, wParam, lParam);
    }
}

// --- Handlers ----------------------------------------------------------------------------------

Colour::Channels TForm1::channels() { return {ScrollBar1, ScrollBar2, ScrollBar3}; }

Colour::Outputs TForm1::outputs() { return {Shape1, Panel1}; }

void TForm1::Shape2MouseDown() { selectSwatch(Shape2, 2); }
void TForm1::Shape3MouseDown() { selectSwatch(Shape3, 3); }
void TForm1::Shape4MouseDown() { selectSwatch(Shape4, 4); }
void TForm1::Shape5MouseDown() { selectSwatch(Shape5, 5); }
void TForm1::Shape6MouseDown() { selectSwatch(Shape6, 6); }
void TForm1::Shape7MouseDown() { selectSwatch(Shape7, 7); }
void TForm1::Shape8MouseDown() { selectSwatch(Shape8, 8); }
void TForm1::Shape9MouseDown() { selectSwatch(Shape9, 9); }
void TForm1::Shape10MouseDown() { selectSwatch(Shape10, 10); }
void TForm1::Shape11MouseDown() { selectSwatch(Shape11, 11); }
void TForm1::Shape12MouseDown() { selectSwatch(Shape12, 12); }
void TForm1::Shape13MouseDown() { selectSwatch(Shape13, 13); }
void TForm1::Shape14MouseDown() { selectSwatch(Shape14, 14); }
void TForm1::Shape15MouseDown() { selectSwatch(Shape15, 15); }
void TForm1::Shape16MouseDown() { selectSwatch(Shape16, 16); }
void TForm1::Shape17MouseDown() { selectSwatch(Shape17, 17); }
void TForm1::ScrollBar1Change() { refreshColour(); }
void TForm1::ScrollBar2Change() { refreshColour(); }
void TForm1::ScrollBar3Change() { refreshColour(); }
void TForm1::Timer1Timer() { rampStep(Colour::darkenStep); }
void TForm1::Button2MouseUp() { enableTimer(Timer1, false); }
void TForm1::Button2MouseDown() { enableTimer(Timer1, true); }
void TForm1::Timer2Timer() { rampStep(Colour::brightenStep); }
void TForm1::Button3MouseDown() { enableTimer(Timer2, true); }
void TForm1::Button3MouseUp() { enableTimer(Timer2, false); }
void TForm1::Button1Click() { exportCode(); }

void TForm1::refreshColour()
{
    Huevane::guarded([this] {
        Colour::refresh(channels(), outputs());
        Huevane::trace("refresh " + Colour::colourCodeOf(channels()));
    });
}

void TForm1::selectSwatch(const TShape &swatch, int swatchNumber)
{
    Huevane::guarded(
        [&] { Colour::selectSwatch(swatch.fill(), preset(swatchNumber), channels(), outputs()); });
}

void TForm1::rampStep(int step)
{
    Huevane::guarded([&] { Colour::rampStep(channels(), step); });
}

void TForm1::enableTimer(TTimer &timer, bool enabled)
{
    Huevane::guarded([&] { timer.setEnabled(enabled); });
}

void TForm1::exportCode()
{
    Huevane::guarded([this] {
        const std::string code = Panel1.caption();
        Huevane::setClipboardText(m_clipboardOwner, code);
        Huevane::trace("copied " + code);
    });
}
