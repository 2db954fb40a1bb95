// The brightness ramp of "Dark" and "Bright": its step, its interval, one tick.
#pragma once

#include "channels.h"

namespace Colour {

inline constexpr int darkenStep = -1;
inline constexpr int brightenStep = +1;
// Milliseconds from one step of "Dark" or "Bright" to the next.
inline constexpr int rampInterval = 50;

// One tick of the brightness ramp: red, green, blue in turn, each read afresh after the previous
// one's refresh. A channel at its bound is clamped back to itself and so refreshes nothing.
void rampStep(const Channels &channels, int step);

} // namespace Colour
