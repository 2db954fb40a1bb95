// What a screen reader reads of the window: its client area and every control of the layout.
#pragma once

#include "layout.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

class TControl;

namespace Huevane {

class AccessibleElement;

// The form's client area as one accessible object whose children are the layout's controls, in
// the layout's order (child id = row + 1). A control is reached through the form, so one without
// a window of its own is read like any other, where the form says it lies; one with a window
// answers for itself too. The
// system's accessibility libraries are loaded on the first request, so a start that meets no
// screen reader pays nothing for them.
class Accessibility
{
public:
    Accessibility() = default;
    ~Accessibility() { detach(); }
    Accessibility(const Accessibility &) = delete;
    Accessibility &operator=(const Accessibility &) = delete;

    // The window and its controls in layout order; both must outlive detach().
    void attach(HWND form, const std::vector<std::unique_ptr<TControl>> &controls);
    // From here on every object handed out answers only that it is gone; the form may go.
    void detach();

    // WM_GETOBJECT on the form (control null) or on a control's own window. Empty: not ours to
    // answer, let the system's default do it.
    std::optional<LRESULT> answer(const TControl *control, WPARAM wParam, LPARAM lParam) noexcept;

private:
    friend class AccessibleElement;

    bool ensureElements();

    HWND m_form = nullptr;
    const std::vector<std::unique_ptr<TControl>> *m_controls = nullptr;
    std::vector<AccessibleElement *> m_elements; // [0] the form, [row + 1] the controls
    bool m_comStarted = false;
};

// Tells a listening screen reader that the control of this layout row changed its name, value
// or description (EVENT_OBJECT_NAMECHANGE ...). Nothing is loaded for it.
void notifyAccessible(HWND form, const Layout::Control &row, DWORD event);

} // namespace Huevane
