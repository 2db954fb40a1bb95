// Selecting a swatch: its preset made the current colour.
#include "palette.h"

namespace Colour {

void selectSwatch(TColor swatchFill,
                  const Preset &preset,
                  const Channels &channels,
                  const Outputs &outputs)
{
    setColour(swatchFill, preset.red, preset.green, preset.blue, channels, outputs);
}

} // namespace Colour
