// The main window: its controls made from the layout, bound to the core's event table.
#include "Unit1.h"

#include "clipboard.h"
#include "controlkeys.h"
#include "failure.h"
#include "faults.h"
#include "placement.h"
#include "ramp.h"
#include "trace.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <string>

TForm1 *Form1 = nullptr;

namespace {

constexpr int firstControlId = 100;
constexpr wchar_t formClass[] = L"HuevaneTForm1";
constexpr wchar_t applicationClass[] = L"HuevaneApplication";
constexpr DWORD formStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD formExStyle = 0;

// What the form posts itself, and the timer of a paste.
constexpr UINT afterFirstPaintMessage = WM_APP + 1;
constexpr UINT pasteAnswerMessage = WM_APP + 2;
constexpr UINT droppedTextMessage = WM_APP + 3;
constexpr UINT pickEndMessage = WM_APP + 4;
constexpr UINT_PTR pasteTimer = 3;
// How long a paste waits for the clipboard's owner to give its text. Long enough for any owner
// that answers at all (an X program through Wine's bridge, a 10 MB text), short enough that a
// paste never lands as a surprise long after the key.
constexpr UINT pasteBound = 2000;

Colour::Key keyOf(WPARAM key)
{
    switch (key) {
    case 'V':
        return Colour::Key::V;
    case 'P':
        return Colour::Key::P;
    case VK_LEFT:
        return Colour::Key::Left;
    case VK_RIGHT:
        return Colour::Key::Right;
    case VK_UP:
        return Colour::Key::Up;
    case VK_DOWN:
        return Colour::Key::Down;
    case VK_RETURN:
        return Colour::Key::Enter;
    case VK_SPACE:
        return Colour::Key::Space;
    case VK_ESCAPE:
        return Colour::Key::Escape;
    case VK_TAB:
        return Colour::Key::Tab;
    default:
        return Colour::Key::Other;
    }
}

Colour::Modifiers heldModifiers()
{
    return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

std::unique_ptr<TControl> makeControl(const Layout::Control &row)
{
    switch (row.kind) {
    case Layout::Kind::Shape:
        return std::make_unique<TShape>(row);
    case Layout::Kind::Label:
        return std::make_unique<TLabel>(row);
    case Layout::Kind::ScrollBar:
        return std::make_unique<TScrollBar>(row);
    case Layout::Kind::Button:
        return std::make_unique<TButton>(row);
    case Layout::Kind::Panel:
        return std::make_unique<TPanel>(row);
    }
    return nullptr;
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
{
    try {
        for (const Layout::Control &row : Layout::controls)
            m_controls.push_back(makeControl(row));
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            m_channels[i] = &controlOfKind<TScrollBar>(Colour::channelSliders[i]);
        m_preview = &controlOfKind<TShape>(Colour::previewShape);
        m_codePanel = &controlOfKind<TPanel>(Colour::codePanel);
        createWindow();
        m_timer1.attach(m_handle);
        m_timer1.setInterval(Colour::rampInterval);
        m_timer2.attach(m_handle);
        m_timer2.setInterval(Colour::rampInterval);
        bindEvents();
    } catch (...) {
        // No destructor runs for a form whose construction failed: the windows it made go
        // before the report, whose modal loop would otherwise hand them its messages.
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
    // From here on a reader's objects answer that the form is gone, and no window hands out more.
    m_accessibility.detach();
    m_pickWindow.reset();
    m_tooltips.detach();
    m_dropTarget.detach();
    // Destroying the window cuts a held press short; that release must reach no handler of a
    // form that is half gone: the event table ends here.
    for (const Colour::Binding &binding : Colour::bindings) {
        if (EventSource *source = eventSource(binding.control)) {
            if (Handler *handler = source->handlerOf(binding.event))
                *handler = nullptr;
        }
    }
    if (m_handle)
        DestroyWindow(m_handle);
    if (m_clipboardOwner)
        DestroyWindow(m_clipboardOwner);
    m_clipboardOwner = nullptr;
}

TControl *TForm1::control(std::string_view name) const
{
    for (const std::unique_ptr<TControl> &control : m_controls) {
        if (name == control->layout().name)
            return control.get();
    }
    return nullptr;
}

template<typename Kind> Kind &TForm1::controlOfKind(std::string_view name) const
{
    auto *control = dynamic_cast<Kind *>(this->control(name));
    if (!control)
        throw Huevane::Failure(Huevane::Messages::layoutMismatch);
    return *control;
}

EventSource *TForm1::eventSource(std::string_view name)
{
    if (name == Colour::timerNames[0])
        return &m_timer1;
    if (name == Colour::timerNames[1])
        return &m_timer2;
    return control(name);
}

void TForm1::createWindow()
{
    WNDCLASSEXW windowClass{};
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
    if (!registerClass(windowClass))
        failStart(Huevane::Messages::cannotRegisterWindowClass);

    // Made where it will stay, so that no move or resize follows before it is shown. The text
    // measure that a resolution other than 96 dpi needs comes with the fonts; until then the
    // frame is reckoned at the nominal factor, and placeFrame puts it right.
    const int dpi = systemDpi();
    const RECT initial = placedFrame(Scale{dpi, dpi / double(USER_DEFAULT_SCREEN_DPI)});
    m_handle = CreateWindowExW(formExStyle,
                               formClass,
                               Layout::caption,
                               formStyle,
                               initial.left,
                               initial.top,
                               initial.right - initial.left,
                               initial.bottom - initial.top,
                               nullptr,
                               nullptr,
                               instance(),
                               static_cast<Window *>(this));
    if (refused(!m_handle, "window"))
        failStart(Huevane::Messages::cannotCreateWindow);

    int id = firstControlId;
    for (const std::unique_ptr<TControl> &control : m_controls) {
        // Half the controls made, as a system short of windows would leave it.
        if (id - firstControlId == static_cast<int>(m_controls.size()) / 2
            && Huevane::failsForTest("control"))
            failStart(Huevane::Messages::cannotCreateWindow);
        control->create(m_handle, id++);
        if (auto *graphic = dynamic_cast<TGraphicControl *>(control.get()))
            m_graphics.push_back(graphic);
    }
    // The focus list in tab order; shapes and labels never take the focus.
    for (int order = 0; order < Layout::focusListSize; ++order) {
        for (const std::unique_ptr<TControl> &control : m_controls) {
            if (control->layout().tabOrder == order) {
                m_focusList.push_back(control.get());
                m_focusStops.push_back({control->isTabStop(),
                                        dynamic_cast<TScrollBar *>(control.get()) != nullptr,
                                        dynamic_cast<TButton *>(control.get()) != nullptr});
            }
        }
    }
    applyScale(systemDpi());
    placeFrame(placedFrame(m_scale));
    m_accessibility.attach(m_handle, m_controls);
    for (const std::unique_ptr<TControl> &control : m_controls)
        control->setAccessibility(&m_accessibility);
}

void TForm1::placeFrame(const RECT &frame)
{
    RECT current{};
    if (!GetWindowRect(m_handle, &current) || !EqualRect(&current, &frame))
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
    for (const std::unique_ptr<TControl> &control : m_controls) {
        const Layout::Control &l = control->layout();
        const wchar_t *face = l.face ? l.face : Layout::windowFace;
        control->applyScale(scale, m_fonts.get(face, l.fontHeight, l.bold, scale));
    }
    m_tooltips.place();
}

// The frame at the layout's place for this scale, kept inside its monitor's work area.
RECT TForm1::placedFrame(const Scale &scale) const
{
    const RECT frame = frameFor(scale, scale.px(Colour::formLeft), scale.px(Colour::formTop));
    return Huevane::keptInside(frame, Huevane::workAreaFor(frame));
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
    for (const Colour::Binding &binding : Colour::bindings) {
        EventSource *source = eventSource(binding.control);
        Handler *handler = source ? source->handlerOf(binding.event) : nullptr;
        if (!handler)
            failStart(Huevane::Messages::layoutMismatch);
        *handler = [this, &binding] {
            Huevane::guarded([&] {
                Colour::runBinding(binding, *this);
                // What a listening debugger (the tests) waits for.
                if (binding.operation == Colour::Operation::Refresh)
                    Huevane::trace("refresh " + Colour::colourCodeOf(channels()));
            });
        };
    }
}

void TForm1::show()
{
    ShowWindow(m_handle, SW_SHOW);
    UpdateWindow(m_handle);
}

TControl *TForm1::controlOf(HWND window) const
{
    for (const std::unique_ptr<TControl> &control : m_controls) {
        if (control->handle() == window)
            return control.get();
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

bool TForm1::preTranslate(const MSG &message)
{
    if (takeKey(message))
        return true;
    if (message.message != WM_KEYDOWN)
        return false;
    const int index = focusIndex(message.hwnd);
    if (index < 0)
        return false;
    const Colour::ControlKey key
        = Colour::controlKeyOf(m_focusStops, index, keyOf(message.wParam), heldModifiers());
    switch (key.action) {
    case Colour::KeyAction::Platform:
        return false;
    case Colour::KeyAction::Nothing:
        return true;
    case Colour::KeyAction::Click: {
        HWND button = m_focusList[static_cast<std::size_t>(index)]->handle();
        SendMessageW(m_handle,
                     WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return true;
    }
    case Colour::KeyAction::Focus:
        SetFocus(m_focusList[static_cast<std::size_t>(key.focus)]->handle());
        return true;
    }
    return false;
}

LRESULT TForm1::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paintGraphics();
        if (!m_painted) {
            m_painted = true;
            PostMessageW(m_handle, afterFirstPaintMessage, 0, 0);
        }
        return 0;
    case afterFirstPaintMessage:
        afterFirstPaint();
        return 0;
    case pasteAnswerMessage:
        pasteAnswered(wParam, lParam);
        return 0;
    case droppedTextMessage: {
        const std::string text = Huevane::DropTarget::textOf(lParam);
        Huevane::guarded([&] { takeInText(text, "drop"); });
        return 0;
    }
    case pickEndMessage:
        pickEnded(wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        // The pointer is over the window, or one of its controls, for the first time: now the
        // tooltips are worth their library.
        if (!m_tooltipsTried) {
            m_tooltipsTried = true;
            Huevane::trace(m_tooltips.attach(m_handle, m_controls) ? "tooltips on"
                                                                   : "tooltips off");
        }
        return platformMessage(message, wParam, lParam);
    case WM_NOTIFY:
        if (const char *tool = m_tooltips.shownTool(*reinterpret_cast<const NMHDR *>(lParam)))
            Huevane::trace(std::string("tooltip ") + tool);
        return 0;
    // The class has no double clicks: the second press of one arrives as a press.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (TGraphicControl *graphic = graphicAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            graphic->press();
        return 0;
    case WM_HSCROLL:
        if (auto *bar = dynamic_cast<TScrollBar *>(controlOf(reinterpret_cast<HWND>(lParam))))
            bar->scroll(LOWORD(wParam));
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            if (auto *button = dynamic_cast<TButton *>(controlOf(reinterpret_cast<HWND>(lParam))))
                button->click();
        }
        return 0;
    case WM_TIMER:
        if (wParam == m_timer1.id())
            m_timer1.tick();
        else if (wParam == m_timer2.id())
            m_timer2.tick();
        else if (wParam == pasteTimer)
            pasteTimedOut();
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
        limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, frame.right - frame.left);
        limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, frame.bottom - frame.top);
        return 0;
    }
    case WM_SYSCOLORCHANGE:
        // The system tells top-level windows only; the controls hear it from the form. All that
        // is painted here takes the new colours on its next paint, which this asks for.
        for (const std::unique_ptr<TControl> &control : m_controls) {
            if (control->handle())
                SendMessageW(control->handle(), WM_SYSCOLORCHANGE, wParam, lParam);
        }
        RedrawWindow(m_handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Huevane::trace("colours changed");
        return 0;
    case WM_DESTROY:
        m_timer1.setEnabled(false);
        m_timer2.setEnabled(false);
        // A start that failed destroys its windows before the report, whose box must stay.
        if (!m_destroying)
            PostQuitMessage(0);
        return 0;
    default:
        if (message == controlBoxMessage())
            return controlBox(wParam);
        return platformMessage(message, wParam, lParam);
    }
}

std::optional<LRESULT> TForm1::accessibleObject(WPARAM wParam, LPARAM lParam) noexcept
{
    return m_accessibility.answer(nullptr, wParam, lParam);
}

void TForm1::paintGraphics()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_handle, &ps);
    for (const TGraphicControl *graphic : m_graphics) {
        const RECT &box = graphic->box();
        RECT overlap;
        if (!IntersectRect(&overlap, &ps.rcPaint, &box))
            continue;
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
        SetViewportOrgEx(dc, box.left, box.top, nullptr);
        graphic->paint(dc);
        RestoreDC(dc, saved);
    }
    EndPaint(m_handle, &ps);
}

TGraphicControl *TForm1::graphicAt(POINT point) const
{
    for (TGraphicControl *graphic : m_graphics) {
        if (PtInRect(&graphic->box(), point))
            return graphic;
    }
    return nullptr;
}

UINT TForm1::controlBoxMessage()
{
    static const UINT message = RegisterWindowMessageW(L"HuevaneControlBox");
    return message;
}

LRESULT TForm1::controlBox(WPARAM row) const
{
    if (row >= m_controls.size())
        return -1;
    const RECT &box = m_controls[row]->box();
    const auto edge = [](LONG value, int shift) {
        return static_cast<LRESULT>(static_cast<std::uint16_t>(value)) << shift;
    };
    return edge(box.left, 0) | edge(box.top, 16) | edge(box.right, 32) | edge(box.bottom, 48);
}

// --- The operations of the event table --------------------------------------------------------

Colour::Channels TForm1::channels() { return {*m_channels[0], *m_channels[1], *m_channels[2]}; }

Colour::Outputs TForm1::outputs() { return {*m_preview, *m_codePanel}; }

Colour::TColor TForm1::swatchFill(std::string_view swatch)
{
    return controlOfKind<TShape>(swatch).fill();
}

void TForm1::setTimerEnabled(int timer, bool enabled)
{
    (timer == 1 ? m_timer1 : m_timer2).setEnabled(enabled);
}

// The clipboard is opened in the name of a hidden window, made at the first copy: the start
// needs none.
HWND TForm1::clipboardOwner()
{
    if (m_clipboardOwner)
        return m_clipboardOwner;
    WNDCLASSEXW ownerClass{};
    ownerClass.cbSize = sizeof ownerClass;
    ownerClass.lpfnWndProc = DefWindowProcW;
    ownerClass.hInstance = instance();
    ownerClass.lpszClassName = applicationClass;
    if (!RegisterClassExW(&ownerClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Huevane::Failure(Huevane::Messages::cannotRegisterWindowClass);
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
        throw Huevane::Failure(Huevane::Messages::cannotCreateWindow);
    return m_clipboardOwner;
}

void TForm1::exportCode()
{
    const std::string code = m_codePanel->caption();
    Huevane::setClipboardText(clipboardOwner(), code);
    Huevane::trace("copied " + code);
}

// --- A colour brought in ----------------------------------------------------------------------

bool TForm1::takeKey(const MSG &message)
{
    if (message.message == WM_KEYUP && message.wParam == m_pickEndKey) {
        m_pickEndKey = 0;
        return true;
    }
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    if (m_pickWindow) {
        // Every key is the pick's while it is open, wherever the focus is.
        const Colour::PickKey key = Colour::pickKeyOf(keyOf(message.wParam), heldModifiers());
        if (key.action == Colour::PickAction::Take || key.action == Colour::PickAction::Cancel)
            m_pickEndKey = message.wParam;
        m_pickWindow->key(key);
        return true;
    }
    // The held key that ended a pick repeats: none of its repeats is a press of the form's.
    if (m_pickEndKey && message.wParam == m_pickEndKey && (message.lParam & (1 << 30)))
        return true;
    m_pickEndKey = 0;
    if (message.message != WM_KEYDOWN
        || (message.hwnd != m_handle && !IsChild(m_handle, message.hwnd)))
        return false;
    switch (Colour::windowCommandOf(keyOf(message.wParam), heldModifiers())) {
    case Colour::WindowCommand::PasteCode:
        pasteCode();
        return true;
    case Colour::WindowCommand::StartPick:
        startPick();
        return true;
    case Colour::WindowCommand::None:
        break;
    }
    return false;
}

// Taking drops loads OLE, which the start must not pay for: it is set up once the window is
// seen. (A drag gives the window no message before it is a drop target, so it cannot wait for
// one, as the tooltips wait for the pointer.)
void TForm1::afterFirstPaint()
{
    Huevane::trace(m_dropTarget.attach(m_handle, droppedTextMessage) ? "drops on" : "drops off");
}

void TForm1::pasteCode()
{
    Huevane::guarded([&] {
        if (!m_clipboardRead.start(m_handle, pasteAnswerMessage)) {
            // The last paste's owner has not answered yet, and holds the clipboard meanwhile.
            MessageBeep(MB_OK);
            Huevane::trace("paste busy");
            return;
        }
        SetTimer(m_handle, pasteTimer, pasteBound, nullptr);
        Huevane::trace("paste asked");
    });
}

void TForm1::pasteAnswered(WPARAM wParam, LPARAM lParam)
{
    const std::optional<Huevane::ClipboardText> answer = m_clipboardRead.answerOf(wParam, lParam);
    if (!answer) {
        Huevane::trace("paste late");
        return;
    }
    KillTimer(m_handle, pasteTimer);
    Huevane::guarded([&] {
        if (!answer->opened)
            throw Huevane::Failure(Huevane::Messages::cannotOpenClipboard);
        takeInText(answer->text, "paste");
    });
}

void TForm1::pasteTimedOut()
{
    KillTimer(m_handle, pasteTimer);
    m_clipboardRead.giveUp();
    // As for a clipboard without a code: nothing changes, and the user hears so.
    MessageBeep(MB_OK);
    Huevane::trace("paste timed out");
}

void TForm1::takeInText(const std::string &text, const char *how)
{
    if (!Colour::takeInText(text, channels(), outputs())) {
        MessageBeep(MB_OK);
        Huevane::trace(std::string(how) + " refused");
        return;
    }
    Huevane::passOnPendingFailure();
    Huevane::trace(std::string(how) + " " + Colour::colourCodeOf(channels()));
}

void TForm1::startPick()
{
    Huevane::guarded([&] {
        if (!m_pick.begin()) {
            Huevane::trace("pick ignored");
            return;
        }
        try {
            m_pickWindow = std::make_unique<Huevane::ScreenPick>(m_handle, pickEndMessage);
        } catch (const Huevane::Failure &failure) {
            m_pick.fail(failure.what());
        } catch (const std::bad_alloc &) {
            m_pick.fail(Huevane::Messages::outOfMemory);
        }
    });
}

void TForm1::pickEnded(WPARAM how, LPARAM colour)
{
    m_pickWindow.reset();
    Huevane::guarded([&] {
        if (how != Huevane::ScreenPick::Taken) {
            if (m_pick.cancel())
                Huevane::trace("pick cancelled");
            return;
        }
        if (m_pick.take(static_cast<Colour::TColor>(colour), channels(), outputs())) {
            Huevane::passOnPendingFailure();
            Huevane::trace("picked " + Colour::colourCodeOf(channels()));
        }
    });
}
