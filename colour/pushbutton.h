// A push button's presses and releases, as the event table hears of them.
#pragma once

#include "pick.h"

namespace Colour {

// Which of the left, right and middle buttons are held on a push button. Each answer says
// whether the platform's event is to be reported to the button's handlers; other buttons are
// never reported.
class ButtonPresses
{
public:
    // A press, the second of a double-click included.
    bool press(PointerButton button);
    // A release, reported only for a button held: one that no press on this button began (or
    // whose press was cut short and reported already) is not the button's.
    bool release(PointerButton button);
    // The press cut short (the mouse taken by another window, the focus or the window gone):
    // reported as one release when anything was held, so that whatever the press started is
    // never left running.
    bool cutShort();
    bool held() const { return m_held != 0; }
    bool held(PointerButton button) const { return (m_held & bitOf(button)) != 0; }

private:
    static unsigned bitOf(PointerButton button);

    unsigned m_held = 0;
};

} // namespace Colour
