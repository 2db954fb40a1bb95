// The colour code and the refresh, from the three channel positions.
#include "channels.h"

namespace Colour {

std::string colourCodeOf(const Channels &channels)
{
    return formatColourCode(
        channels.red.position(), channels.green.position(), channels.blue.position());
}

void refresh(const Channels &channels, const Outputs &outputs)
{
    const int red = channels.red.position();
    const int green = channels.green.position();
    const int blue = channels.blue.position();
    outputs.preview.setFill(composeColour(red, green, blue));
    outputs.code.setText(formatColourCode(red, green, blue));
}

} // namespace Colour
