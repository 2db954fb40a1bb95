// The window's event table, its operations and its focus ring.
#include "form.h"

#include "palette.h"

namespace Colour {

// Both ways: every row that selects a swatch names a preset's, and every preset has exactly one
// such row (the rows are made from the presets; this holds a hand-written row to it too).
// (Counted by name, not through findPreset: a sanitizer build checks the pointer it returns,
// and that check cannot run at compile time.)
static_assert([] {
    const auto rowsOf = [](std::string_view swatch) {
        int rows = 0;
        for (const Binding &binding : bindings)
            rows += binding.operation == Operation::SelectSwatch && binding.control == swatch;
        return rows;
    };
    for (const Binding &binding : bindings) {
        int presetsNamed = 0;
        for (const Preset &preset : presets)
            presetsNamed += preset.swatch == binding.control;
        if (binding.operation == Operation::SelectSwatch && presetsNamed != 1)
            return false;
    }
    for (const Preset &preset : presets) {
        if (rowsOf(preset.swatch) != 1)
            return false;
    }
    return true;
}());

void runBinding(const Binding &binding, FormOperations &form)
{
    switch (binding.operation) {
    case Operation::Refresh:
        refresh(form.channels(), form.outputs());
        return;
    case Operation::SelectSwatch:
        selectSwatch(form.swatchFill(binding.control),
                     *findPreset(binding.control),
                     form.channels(),
                     form.outputs());
        return;
    case Operation::EnableTimer:
    case Operation::DisableTimer:
        form.setTimerEnabled(binding.argument, binding.operation == Operation::EnableTimer);
        return;
    case Operation::RampStep:
        rampStep(form.channels(), binding.argument);
        return;
    case Operation::Export:
        form.exportCode();
        return;
    }
}

std::optional<int>
focusAfterKey(std::span<const FocusStop> list, int current, FocusKey key, bool shift, bool control)
{
    const int count = static_cast<int>(list.size());
    if (control || current < 0 || current >= count)
        return std::nullopt;
    int step = 0;
    bool tabStopsOnly = false;
    switch (key) {
    case FocusKey::Tab:
        step = shift ? -1 : +1;
        tabStopsOnly = true;
        break;
    case FocusKey::Right:
    case FocusKey::Down:
    case FocusKey::Left:
    case FocusKey::Up:
        if (shift || list[static_cast<std::size_t>(current)].takesArrows)
            return std::nullopt;
        step = key == FocusKey::Right || key == FocusKey::Down ? +1 : -1;
        break;
    }
    int next = current;
    do {
        next = (next + step + count) % count;
    } while (next != current && tabStopsOnly && !list[static_cast<std::size_t>(next)].tabStop);
    return next;
}

} // namespace Colour
