#pragma once

#include "channels.h"
#include "layout.h"
#include "scale.h"

#include <windows.h>

#include <string>

class TForm1;
using Handler = void (TForm1::*)();

// One control of the window: a child window made from its row of the layout. The form binds its
// handlers after every control holds its start value, so that building runs none of them.
class TControl
{
public:
    explicit TControl(const Layout::Control &layout)
        : m_layout(layout)
    {}
    virtual ~TControl() = default;
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    const Layout::Control &layout() const { return m_layout; }
    HWND handle() const { return m_handle; }
    // Takes the focus by Tab (the code panel is in the focus list, but Tab passes it by).
    virtual bool isTabStop() const { return true; }

    void create(TForm1 &form, HWND parent, int id);
    // Places the control for this resolution and gives it its font.
    virtual void applyScale(const Scale &scale, HFONT font);

    void fire(Handler handler) const;

protected:
    void traceFocus() const;
    // WM_GETOBJECT on the control's own window is answered with the form's object for it.
    bool answersObject(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) const;
    virtual HWND makeWindow(HWND parent, int id) = 0;
    static void registerClass(const wchar_t *name);
    HWND makeCustom(const wchar_t *className, HWND parent, int id, DWORD style);
    // For our own window classes.
    virtual LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

    const Layout::Control &m_layout;
    TForm1 *m_form = nullptr;
    HWND m_handle = nullptr;
    HFONT m_font = nullptr;
    Scale m_scale;

private:
    static LRESULT CALLBACK customProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The preview and the swatches: a rectangle or rounded rectangle with a 1-pixel black outline
// and a solid fill; the whole box takes presses of the left, right and middle buttons.
class TShape final : public TControl, public Colour::FillTarget
{
public:
    explicit TShape(const Layout::Control &layout)
        : TControl(layout)
        , m_fill(layout.fill)
    {}
    bool isTabStop() const override { return false; }

    Colour::TColor fill() const override { return m_fill; }
    void setFill(Colour::TColor colour) override;

    Handler OnMouseDown = nullptr;

protected:
    HWND makeWindow(HWND parent, int id) override;
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc) const;
    Colour::TColor m_fill;
};

// An opaque one-line label whose box is the extent of its text, its left edge staying put.
class TLabel final : public TControl
{
public:
    using TControl::TControl;
    bool isTabStop() const override { return false; }
    void applyScale(const Scale &scale, HFONT font) override;

protected:
    HWND makeWindow(HWND parent, int id) override;
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The code panel: a raised outer and a lowered inner bevel around a button-face field with the
// caption centred. In the focus list for the arrow keys, but not a tab stop.
class TPanel final : public TControl, public Colour::TextTarget
{
public:
    explicit TPanel(const Layout::Control &layout);
    bool isTabStop() const override { return false; }

    const std::string &caption() const { return m_caption; }
    void setText(const std::string &text) override;

protected:
    HWND makeWindow(HWND parent, int id) override;
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc) const;
    std::string m_caption;
};

// A channel slider: the platform's horizontal scroll bar, 0..255, a thumb of the standard size
// (no page), a line and a page step of one.
class TScrollBar final : public TControl, public Colour::Channel
{
public:
    using TControl::TControl;

    int position() const override { return m_position; }
    // Clamps into 0..255; an unchanged value does nothing at all; a new one moves the thumb and
    // runs OnChange before returning.
    void setPosition(int value) override;
    // A scroll action from the user, as the scroll bar reports it to the window.
    void scroll(int code);
    // Wheel units towards the right end; 120 (a notch) is one line action.
    void wheel(int rightwards);

    Handler OnChange = nullptr;

protected:
    HWND makeWindow(HWND parent, int id) override;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_platformProc = nullptr;
    int m_wheelRemainder = 0;
    int m_position = Colour::channelMax;
};

// The platform's push button, reporting presses and releases of the left, right and middle
// buttons, and shown as the default button while it has the focus.
class TButton final : public TControl
{
public:
    using TControl::TControl;

    Handler OnMouseDown = nullptr;
    Handler OnMouseUp = nullptr;
    Handler OnClick = nullptr;

protected:
    HWND makeWindow(HWND parent, int id) override;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT buttonMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void press(UINT button);
    void release(UINT button);
    void interruptPress();

    WNDPROC m_platformProc = nullptr;
    UINT m_held = 0; // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
};

// A timer switched by its enabled flag. Enabling a stopped timer starts a fresh interval;
// enabling a running one leaves its interval alone.
class TTimer final
{
public:
    explicit TTimer(UINT_PTR id)
        : m_id(id)
    {}
    ~TTimer();
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;

    void attach(HWND window) { m_window = window; }
    UINT_PTR id() const { return m_id; }
    bool enabled() const { return m_enabled; }
    // Throws Failure when the system gives no timer; the flag stays set, so the next disable
    // clears it as usual and the enable after that tries again.
    void setEnabled(bool enabled);
    void setInterval(UINT milliseconds) { m_interval = milliseconds; }

    Handler OnTimer = nullptr;

private:
    void stop();

    UINT_PTR m_id;
    HWND m_window = nullptr;
    UINT m_interval = 1000;
    bool m_enabled = false;
    bool m_running = false;
};
