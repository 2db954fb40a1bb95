// The wheel's line actions on a channel slider.
#include "slider.h"

namespace Colour {

int WheelSteps::add(int towardsRight)
{
    m_remainder += towardsRight;
    const int steps = m_remainder / unitsPerNotch;
    m_remainder -= steps * unitsPerNotch;
    return steps;
}

} // namespace Colour
