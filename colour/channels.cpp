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

void setColour(
    TColor fill, int red, int green, int blue, const Channels &channels, const Outputs &outputs)
{
    outputs.preview.setFill(fill);
    channels.blue.setPosition(blue);
    channels.green.setPosition(green);
    channels.red.setPosition(red);
    outputs.code.setText(colourCodeOf(channels));
}

} // namespace Colour
