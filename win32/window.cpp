// The one window procedure: from the handle to its object, with the last net for failures.
#include "window.h"

#include "failure.h"

Window::~Window()
{
    // The derived object has gone already: what the window hears now is the class's alone.
    if (m_handle)
        DestroyWindow(m_handle);
}

bool Window::registerClass(WNDCLASSEXW windowClass)
{
    WNDCLASSEXW existing{};
    if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing))
        return true;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    return RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void Window::subclass(HWND window)
{
    m_handle = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_platformProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

LRESULT Window::message(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platformMessage(message, wParam, lParam);
}

LRESULT Window::platformMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_platformProc)
        return CallWindowProcW(m_platformProc, m_handle, message, wParam, lParam);
    return DefWindowProcW(m_handle, message, wParam, lParam);
}

LRESULT CALLBACK Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the creation's own: one sent later (by another process, say) would name any object.
    if (message == WM_NCCREATE && !GetWindowLongPtrW(window, GWLP_USERDATA)
        && !(InSendMessageEx(nullptr) & ISMEX_SEND)) {
        auto *self
            = static_cast<Window *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        self->m_handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_GETOBJECT) {
        if (const std::optional<LRESULT> object = self->accessibleObject(wParam, lParam))
            return *object;
    }
    LRESULT result = 0;
    // Not a handler: the handlers guard themselves, and the class's own modal loops (a thumb
    // dragged, the window moved) dispatch ticks that must be outermost handlers. This only keeps
    // a failure of ours from unwinding through the system.
    try {
        result = self->message(message, wParam, lParam);
    } catch (...) {
        Huevane::reportCurrentException();
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_handle = nullptr;
    }
    return result;
}
