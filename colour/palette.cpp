// Selecting a swatch: its preset made the current colour.
#include "palette.h"

namespace Colour {

void selectSwatch(TColor swatchFill,
                  const Preset &preset,
                  const Channels &channels,
                  const Outputs &outputs)
{
    outputs.preview.setFill(swatchFill);
    channels.blue.setPosition(preset.blue);
    channels.green.setPosition(preset.green);
    channels.red.setPosition(preset.red);
    outputs.code.setText(colourCodeOf(channels));
}

} // namespace Colour
