// What every channel slider does the same on each platform: the position rule and wheel steps.
#pragma once

#include "colour.h"
#include "reporting.h"

namespace Colour {

// The position rule, for a slider whose value lives in the platform's control: the value is
// clamped into 0..255; an unchanged one does nothing at all; a new one is handed to `store`,
// which keeps it, moves the thumb and runs the change notification before it returns. A failure
// the notification's handler kept then ends the caller here.
template<typename Store> void applyPosition(int current, long long requested, Store &&store)
{
    const int value = clampChannel(requested);
    if (value == current)
        return;
    store(value);
    Huevane::passOnPendingFailure();
}

// A turn of the wheel over a slider: a notch (120 units) is one line action, and
// high-resolution wheels send fractions of one that add up.
class WheelSteps
{
public:
    static constexpr int unitsPerNotch = 120;

    // Adds wheel units towards the right end (negative: towards the left) and returns the line
    // actions they complete, positive to the right.
    int add(int towardsRight);

private:
    int m_remainder = 0;
};

} // namespace Colour
