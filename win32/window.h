// One window of ours, and the one window procedure that serves the form and every control.
#pragma once

#include <windows.h>

#include <optional>

// The object behind a window handle: a window of one of our own classes (the object passed as
// its creation parameter), or a platform control taken over by subclass(). Every message goes to
// message(); what it does not answer goes on to the class's own procedure.
class Window
{
public:
    Window() = default;
    // A window still there goes with its object, so that no message can reach a freed one.
    virtual ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    HWND handle() const { return m_handle; }

protected:
    // Moves and sizes the window to `box` (in its parent's coordinates), leaving its order and
    // activation alone.
    void place(const RECT &box) const
    {
        SetWindowPos(m_handle,
                     nullptr,
                     box.left,
                     box.top,
                     box.right - box.left,
                     box.bottom - box.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Registers a class of ours, whose windows all run procedure(); an existing one is kept.
    static bool registerClass(WNDCLASSEXW windowClass);
    // Takes over a window of one of the platform's classes.
    void subclass(HWND window);

    virtual LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_GETOBJECT, asked before message(): the accessible object a screen reader gets for this
    // window, or empty for the class's own answer. Must not throw.
    virtual std::optional<LRESULT> accessibleObject(WPARAM, LPARAM) noexcept { return {}; }
    // What the window's class does with the message.
    LRESULT platformMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_handle = nullptr;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_platformProc = nullptr;
};
