// The sixteen preset swatches and what selecting one does.
#pragma once

#include "channels.h"

#include <array>
#include <string_view>

namespace Colour {

struct Preset
{
    std::string_view swatch; // object name of the swatch in the window layout
    std::string_view name;   // what the colour is called, for people and screen readers
    TColor fill;
    int red;
    int green;
    int blue;
};

// Two rows of eight, in swatch order. The channel values are the bytes of the fill.
inline constexpr auto presets = std::to_array<Preset>({
    {"Shape2", "Black", 0x000000, 0, 0, 0},
    {"Shape3", "Maroon", 0x000080, 128, 0, 0},
    {"Shape4", "Green", 0x008000, 0, 128, 0},
    {"Shape5", "Olive", 0x008080, 128, 128, 0},
    {"Shape6", "Navy", 0x800000, 0, 0, 128},
    {"Shape7", "Purple", 0x800080, 128, 0, 128},
    {"Shape8", "Teal", 0x808000, 0, 128, 128},
    {"Shape9", "Gray", 0x808080, 128, 128, 128},
    {"Shape10", "Silver", 0xC0C0C0, 192, 192, 192},
    {"Shape11", "Red", 0x0000FF, 255, 0, 0},
    {"Shape12", "Lime", 0x00FF00, 0, 255, 0},
    {"Shape13", "Yellow", 0x00FFFF, 255, 255, 0},
    {"Shape14", "Blue", 0xFF0000, 0, 0, 255},
    {"Shape15", "Fuchsia", 0xFF00FF, 255, 0, 255},
    {"Shape16", "Aqua", 0xFFFF00, 0, 255, 255},
    {"Shape17", "White", 0xFFFFFF, 255, 255, 255},
});

// The preset of the swatch of that name; null for a name that is no swatch.
constexpr const Preset *findPreset(std::string_view swatch)
{
    for (const Preset &preset : presets) {
        if (preset.swatch == swatch)
            return &preset;
    }
    return nullptr;
}

// Makes the preset current: the preview takes the swatch's own fill at once, then blue, green
// and red are set in that order (each change refreshing with the positions as they stand), and
// the code is written last so that it is right even when no slider moved.
void selectSwatch(TColor swatchFill,
                  const Preset &preset,
                  const Channels &channels,
                  const Outputs &outputs);

} // namespace Colour
