// The tooltips of the controls whose row in the layout has one.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

class TControl;

namespace Huevane {

// One tooltip control of the system's for the whole form: a control with a window of its own is
// its own tool, one the form draws is a rectangle of the form's. The common controls library is
// loaded by attach(), which the form calls only when the pointer first comes over it, so a
// start pays nothing for it.
class Tooltips
{
public:
    Tooltips() = default;
    ~Tooltips() { detach(); }
    Tooltips(const Tooltips &) = delete;
    Tooltips &operator=(const Tooltips &) = delete;

    // The tools of every control that has a tooltip; false when the system gives no tooltip
    // control (the form then has none, and says so in its trace).
    bool attach(HWND form, const std::vector<std::unique_ptr<TControl>> &controls);
    // The rectangles of the tools the form draws, after the controls have been placed anew.
    void place();
    void detach() noexcept;
    // The name of the control whose tooltip this notification shows; null for any other.
    const char *shownTool(const NMHDR &notification) const;

private:
    HWND m_form = nullptr;
    HWND m_tip = nullptr;
    const std::vector<std::unique_ptr<TControl>> *m_controls = nullptr;
};

} // namespace Huevane
