// What a key does on the control that has the focus.
#pragma once

#include "form.h"
#include "pick.h"

#include <span>

namespace Colour {

enum class KeyAction {
    Platform, // the control's own key: the platform's control handles it (Space, a slider's arrows)
    Nothing,  // taken, and nothing happens
    Click,    // the focused push button is activated
    Focus,    // the focus moves to the control at `focus`
};

struct ControlKey
{
    KeyAction action = KeyAction::Platform;
    int focus = -1; // for Focus: the index in the focus list
};

// A key pressed (or repeated by the keyboard) while the control at `current` of the focus list
// has the focus, outside a pick and after the window's own commands. Enter with no modifier
// clicks a push button, every repeat too, and does nothing elsewhere or with a modifier;
// Escape does nothing; Tab and the arrows move the focus by the focus ring. An arrow with a
// modifier is no move, and nothing else either, except on a slider, whose arrows are its own.
ControlKey controlKeyOf(std::span<const FocusStop> list, int current, Key key, Modifiers modifiers);

} // namespace Colour
