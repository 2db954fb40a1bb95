// The controls the layout is made of, each raising the events of the core's event table.
#pragma once

#include "accessible.h"
#include "channels.h"
#include "form.h"
#include "layout.h"
#include "paneltext.h"
#include "pushbutton.h"
#include "scale.h"
#include "slider.h"
#include "timer.h"
#include "window.h"

#include <windows.h>

#include <functional>
#include <string>

// What a control runs when one of its events is raised; it knows nothing of who set it.
using Handler = std::function<void()>;

// Whatever raises the events of the event table.
class EventSource
{
public:
    // The handler of one of its events, or null when it has no such event.
    virtual Handler *handlerOf(Colour::Event event) = 0;

protected:
    ~EventSource() = default;
};

// One control of the window, made from its row of the layout: a child window, or a graphic
// control that the form draws and hands its presses. The form binds its handlers after every
// control holds its start value, so that building runs none of them.
class TControl : public Window, public EventSource
{
public:
    explicit TControl(const Layout::Control &layout)
        : m_layout(layout)
    {}

    const Layout::Control &layout() const { return m_layout; }
    // Takes the focus by Tab (the code panel is in the focus list, but Tab passes it by).
    virtual bool isTabStop() const { return true; }
    Handler *handlerOf(Colour::Event) override { return nullptr; }

    virtual void create(HWND parent, int id);
    // Places the control for this resolution and gives it its font.
    virtual void applyScale(const Scale &scale, HFONT font);
    // Its box in the form's client area.
    const RECT &box() const { return m_box; }
    // Where a reader asking the control's own window gets the form's object for it; null: none.
    void setAccessibility(Huevane::Accessibility *accessibility)
    {
        m_accessibility = accessibility;
    }

protected:
    static void fire(const Handler &handler)
    {
        if (handler)
            handler();
    }
    void traceFocus() const;
    // The control's own window, for a control that has one.
    virtual HWND makeWindow(HWND, int) { return nullptr; }
    // A window of a class of ours, whose messages all come to message().
    HWND makeCustom(const wchar_t *className, HWND parent, int id, DWORD style);
    // A window of one of the platform's classes, taken over so that message() sees its messages
    // first.
    HWND makePlatform(const wchar_t *className, HWND parent, int id, DWORD style);
    std::optional<LRESULT> accessibleObject(WPARAM wParam, LPARAM lParam) noexcept override;
    // Tells a listening screen reader that the control changed (EVENT_OBJECT_...).
    void notifyAccessible(DWORD event) const;

    const Layout::Control &m_layout;
    HWND m_parent = nullptr;
    HFONT m_font = nullptr;
    Scale m_scale;
    RECT m_box{};
    Huevane::Accessibility *m_accessibility = nullptr;
};

// A control without a window of its own, as the framework's shapes and labels are: the form
// paints it in its box and hands it the presses there. Never in the focus list.
class TGraphicControl : public TControl
{
public:
    using TControl::TControl;
    bool isTabStop() const override { return false; }
    void create(HWND parent, int id) override;
    void applyScale(const Scale &scale, HFONT font) override;

    // Draws the whole box, its top-left corner at the origin.
    virtual void paint(HDC dc) const = 0;
    // A press of the left, right or middle button within the box.
    virtual void press() {}

protected:
    // Repainted once the event is done: several changes in one event show only the last.
    void invalidate() const;
};

// The preview and the swatches: a rectangle or rounded rectangle with a 1-pixel black outline
// and a solid fill; the whole box takes presses of the left, right and middle buttons.
class TShape final : public TGraphicControl, public Colour::FillTarget
{
public:
    explicit TShape(const Layout::Control &layout)
        : TGraphicControl(layout)
        , m_fill(layout.fill)
    {}
    Handler *handlerOf(Colour::Event event) override
    {
        return event == Colour::Event::MouseDown ? &OnMouseDown : nullptr;
    }

    Colour::TColor fill() const override { return m_fill; }
    void setFill(Colour::TColor colour) override;

    void paint(HDC dc) const override;
    void press() override { fire(OnMouseDown); }

    Handler OnMouseDown;

private:
    Colour::TColor m_fill;
};

// A label with no window of its own: the form paints it, opaque, over a box as wide as its text
// from a left edge that stays put.
class TLabel final : public TGraphicControl
{
public:
    using TGraphicControl::TGraphicControl;
    void applyScale(const Scale &scale, HFONT font) override;
    void paint(HDC dc) const override;
};

// The code panel, a window of its own that paints the core's bevel picture and centres its
// caption in the field. In the focus list for the arrow keys, but not a tab stop.
class TPanel final : public TControl, public Colour::TextTarget
{
public:
    explicit TPanel(const Layout::Control &layout);
    bool isTabStop() const override { return false; }

    const std::string &caption() const { return m_shown.text(); }
    void setText(const std::string &text) override;

protected:
    HWND makeWindow(HWND parent, int id) override;
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc) const;
    Colour::ShownText m_shown;
};

// A channel slider: the platform's horizontal scroll bar, 0..255, a thumb of the standard size
// (no page), a line and a page step of one.
class TScrollBar final : public TControl, public Colour::Channel
{
public:
    using TControl::TControl;
    Handler *handlerOf(Colour::Event event) override
    {
        return event == Colour::Event::Change ? &OnChange : nullptr;
    }

    int position() const override { return m_position; }
    // The position rule; a new position moves the thumb and runs OnChange before returning.
    void setPosition(int value) override;
    // A scroll action from the user, as the scroll bar reports it to the window.
    void scroll(int code);

    Handler OnChange;

protected:
    HWND makeWindow(HWND parent, int id) override;
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Colour::WheelSteps m_wheel;
    int m_position = Colour::channelMax;
};

// The platform's BUTTON class, its presses counted by Colour::ButtonPresses, and given the
// default look while it has the focus.
class TButton final : public TControl
{
public:
    using TControl::TControl;
    Handler *handlerOf(Colour::Event event) override;

    // Activated: by the mouse, Space or Enter.
    void click() const { fire(OnClick); }

    Handler OnMouseDown;
    Handler OnMouseUp;
    Handler OnClick;

protected:
    HWND makeWindow(HWND parent, int id) override;
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void press(Colour::PointerButton button);
    void release(Colour::PointerButton button);
    void interruptPress();

    Colour::ButtonPresses m_presses;
};

// The core's timer switch over the window's system timer of one id.
class TTimer final : public EventSource, private Colour::SystemTimer
{
public:
    explicit TTimer(UINT_PTR id)
        : m_id(id)
    {}
    Handler *handlerOf(Colour::Event event) override
    {
        return event == Colour::Event::Timer ? &OnTimer : nullptr;
    }

    void attach(HWND window) { m_window = window; }
    UINT_PTR id() const { return m_id; }
    bool enabled() const { return m_switch.enabled(); }
    // Throws Failure when the system gives no timer (see Colour::TimerSwitch).
    void setEnabled(bool enabled);
    bool setInterval(int milliseconds) { return m_switch.setInterval(milliseconds); }
    void tick() const
    {
        if (OnTimer)
            OnTimer();
    }

    Handler OnTimer;

private:
    bool startSystemTimer(int milliseconds) override;
    void stopSystemTimer() override;

    UINT_PTR m_id;
    HWND m_window = nullptr;
    Colour::TimerSwitch m_switch{*this};
};
