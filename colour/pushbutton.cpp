// Press and release bookkeeping of a push button.
#include "pushbutton.h"

namespace Colour {

unsigned ButtonPresses::bitOf(PointerButton button)
{
    switch (button) {
    case PointerButton::Left:
        return 1;
    case PointerButton::Right:
        return 2;
    case PointerButton::Middle:
        return 4;
    default:
        return 0;
    }
}

bool ButtonPresses::press(PointerButton button)
{
    const unsigned bit = bitOf(button);
    m_held |= bit;
    return bit != 0;
}

bool ButtonPresses::release(PointerButton button)
{
    const unsigned bit = bitOf(button);
    if (!(m_held & bit))
        return false;
    m_held &= ~bit;
    return true;
}

bool ButtonPresses::cutShort()
{
    if (m_held == 0)
        return false;
    m_held = 0;
    return true;
}

} // namespace Colour
