// One step of the brightness ramp that "Dark" and "Bright" run.
#include "ramp.h"

namespace Colour {

void rampStep(const Channels &channels, int step)
{
    channels.red.setPosition(channels.red.position() + step);
    channels.green.setPosition(channels.green.position() + step);
    channels.blue.setPosition(channels.blue.position() + step);
}

} // namespace Colour
