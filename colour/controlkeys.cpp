// The keys on a focused control.
#include "controlkeys.h"

#include <cstddef>

namespace Colour {

ControlKey controlKeyOf(std::span<const FocusStop> list, int current, Key key, Modifiers modifiers)
{
    if (current < 0 || current >= static_cast<int>(list.size()))
        return {};
    const FocusStop &stop = list[static_cast<std::size_t>(current)];
    const bool modified = modifiers.shift || modifiers.control || modifiers.alt;
    FocusKey focusKey = FocusKey::Tab;
    switch (key) {
    case Key::Enter:
        return {stop.pushButton && !modified ? KeyAction::Click : KeyAction::Nothing};
    case Key::Escape:
        return {KeyAction::Nothing};
    case Key::Tab:
        break;
    case Key::Left:
        focusKey = FocusKey::Left;
        break;
    case Key::Right:
        focusKey = FocusKey::Right;
        break;
    case Key::Up:
        focusKey = FocusKey::Up;
        break;
    case Key::Down:
        focusKey = FocusKey::Down;
        break;
    default:
        return {};
    }
    if (focusKey != FocusKey::Tab) {
        if (stop.takesArrows)
            return {};
        if (modified)
            return {KeyAction::Nothing};
    }
    const std::optional<int> next
        = focusAfterKey(list, current, focusKey, modifiers.shift, modifiers.control);
    if (!next)
        return {};
    return {KeyAction::Focus, *next};
}

} // namespace Colour
