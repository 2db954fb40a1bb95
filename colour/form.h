// The main window's rules that need no toolkit: its place, its event table and its focus ring.
#pragma once

#include "channels.h"
#include "palette.h"
#include "ramp.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace Colour {

// The window's outer top-left corner, in pixels at 96 dpi.
inline constexpr int formLeft = 211;
inline constexpr int formTop = 120;

// The controls the colour lives in, by their names in the layout.
inline constexpr std::array<std::string_view, 3> channelSliders{
    "ScrollBar1", "ScrollBar2", "ScrollBar3"};
inline constexpr std::string_view previewShape = "Shape1";
inline constexpr std::string_view codePanel = "Panel1";
// The timers by the number the event table's timer operations give: timer n is timerNames[n - 1].
inline constexpr std::array<std::string_view, 2> timerNames{"Timer1", "Timer2"};

// --- The event table -----------------------------------------------------------------------

enum class Event { Change, MouseDown, MouseUp, Timer, Click };

enum class Operation {
    Refresh,      // argument unused
    SelectSwatch, // the control's own preset
    EnableTimer,  // argument: the timer's number
    DisableTimer, // argument: the timer's number
    RampStep,     // argument: darkenStep or brightenStep
    Export,       // argument unused
};

struct Binding
{
    std::string_view control; // its name in the layout
    Event event;
    Operation operation;
    int argument;
    std::string_view handler; // the handler's name: control plus event
};

// A handler's name, control plus event, made at compile time for the rows made from presets.
struct HandlerName
{
    std::array<char, 24> text{};
    std::size_t size = 0;

    constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr HandlerName handlerNameOf(std::string_view control, std::string_view event)
{
    HandlerName name;
    for (char c : control)
        name.text[name.size++] = c;
    for (char c : event)
        name.text[name.size++] = c;
    return name;
}

// Each swatch's mouse-down handler, one per preset, in the presets' order.
inline constexpr auto swatchHandlers = [] {
    std::array<HandlerName, presets.size()> names{};
    for (std::size_t i = 0; i < presets.size(); ++i)
        names[i] = handlerNameOf(presets[i].swatch, "MouseDown");
    return names;
}();

// The rows that are not a swatch's.
inline constexpr auto controlBindings = std::to_array<Binding>({
    {"ScrollBar1", Event::Change, Operation::Refresh, 0, "ScrollBar1Change"},
    {"ScrollBar2", Event::Change, Operation::Refresh, 0, "ScrollBar2Change"},
    {"ScrollBar3", Event::Change, Operation::Refresh, 0, "ScrollBar3Change"},
    {"Timer1", Event::Timer, Operation::RampStep, darkenStep, "Timer1Timer"},
    {"Button2", Event::MouseUp, Operation::DisableTimer, 1, "Button2MouseUp"},
    {"Button2", Event::MouseDown, Operation::EnableTimer, 1, "Button2MouseDown"},
    {"Timer2", Event::Timer, Operation::RampStep, brightenStep, "Timer2Timer"},
    {"Button3", Event::MouseDown, Operation::EnableTimer, 2, "Button3MouseDown"},
    {"Button3", Event::MouseUp, Operation::DisableTimer, 2, "Button3MouseUp"},
    {"Button1", Event::Click, Operation::Export, 0, "Button1Click"},
});

// The complete event table: a row for every preset's swatch, made from the presets so that no
// swatch can lack one, then the other controls' rows. No other control, nor the window itself,
// has a handler. Each front-end binds every row after all controls hold their start values, so
// building runs none.
inline constexpr auto bindings = [] {
    std::array<Binding, presets.size() + controlBindings.size()> rows{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < presets.size(); ++i)
        rows[at++] = {presets[i].swatch,
                      Event::MouseDown,
                      Operation::SelectSwatch,
                      0,
                      swatchHandlers[i].view()};
    for (const Binding &binding : controlBindings)
        rows[at++] = binding;
    return rows;
}();

// What the table's operations need of the window.
class FormOperations
{
public:
    virtual Channels channels() = 0;
    virtual Outputs outputs() = 0;
    // The fill of the swatch a row names.
    virtual TColor swatchFill(std::string_view swatch) = 0;
    virtual void setTimerEnabled(int timer, bool enabled) = 0;
    // Copies the code panel's text to the clipboard.
    virtual void exportCode() = 0;

protected:
    ~FormOperations() = default;
};

// Runs the operation of one row of the table on the window (unguarded: the front-end runs it
// as a handler).
void runBinding(const Binding &binding, FormOperations &form);

// --- The focus ring ------------------------------------------------------------------------

// One control of the window's focus list, in tab order.
struct FocusStop
{
    bool tabStop;     // Tab stops on it (the code panel is in the list but not a tab stop)
    bool takesArrows; // it takes the arrow keys itself (a slider's scroll actions)
    bool pushButton;  // Enter clicks it
};

enum class FocusKey { Tab, Left, Right, Up, Down };

// Where a key moves the focus from the control at `current`: Tab and Shift+Tab to the next and
// previous tab stop; while a control that does not take them has the focus, the arrows along
// the whole list (Right and Down forward, Left and Up back); both round the end. Nothing when
// the key is no focus move there (Control held, Shift with an arrow, a slider's arrows).
std::optional<int>
focusAfterKey(std::span<const FocusStop> list, int current, FocusKey key, bool shift, bool control);

} // namespace Colour
