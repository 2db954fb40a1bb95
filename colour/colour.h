// Colour values: the channels' range, the TColor byte layout and the colour code.
#pragma once

#include <cstdint>
#include <string>

namespace Colour {

// Red in bits 0-7, green in 8-15, blue in 16-23, zero above: the layout the preview and the
// swatches are given in. Toolkits with another byte order convert where the value leaves us.
using TColor = std::uint32_t;

inline constexpr int channelMin = 0;
inline constexpr int channelMax = 255;

constexpr TColor composeColour(int red, int green, int blue)
{
    return static_cast<TColor>(blue) * 65536u + static_cast<TColor>(green) * 256u
           + static_cast<TColor>(red);
}

constexpr int redOf(TColor colour) { return static_cast<int>(colour & 0xFFu); }
constexpr int greenOf(TColor colour) { return static_cast<int>((colour >> 8) & 0xFFu); }
constexpr int blueOf(TColor colour) { return static_cast<int>((colour >> 16) & 0xFFu); }

constexpr int clampChannel(long long value)
{
    return value < channelMin ? channelMin
                              : (value > channelMax ? channelMax : static_cast<int>(value));
}

// "#RRGGBB" with upper-case digits; red first although red is the low byte of TColor.
std::string formatColourCode(int red, int green, int blue);

} // namespace Colour
