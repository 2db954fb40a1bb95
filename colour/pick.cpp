// Taking a colour in, the pick's states and keys, and the pixel and fraction rules.
#include "pick.h"

#include "codetext.h"
#include "errors.h"

#include <bit>
#include <cmath>

namespace Colour {

void takeIn(TColor colour, const Channels &channels, const Outputs &outputs)
{
    setColour(colour, redOf(colour), greenOf(colour), blueOf(colour), channels, outputs);
}

bool takeInText(std::string_view text, const Channels &channels, const Outputs &outputs)
{
    const auto colour = readColourCode(text);
    if (!colour)
        return false;
    takeIn(*colour, channels, outputs);
    return true;
}

int channelFromBits(std::uint32_t value, int bits)
{
    if (bits <= 0 || bits > 16)
        return 0;
    const std::uint32_t top = (1u << bits) - 1u;
    if (value > top)
        value = top;
    return static_cast<int>((value * 255u + top / 2u) / top);
}

namespace {

// The channel a mask selects, or -1 for a mask that cannot be a channel's.
int channelOfMask(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return -1;
    const int shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> shift;
    if ((run & (run + 1u)) != 0)
        return -1; // not one run of bits
    const int bits = std::popcount(run);
    if (bits > 16)
        return -1;
    return channelFromBits((pixel & mask) >> shift, bits);
}

std::optional<int> channelOfFraction(double fraction)
{
    if (!std::isfinite(fraction) || fraction < 0.0 || fraction > 1.0)
        return std::nullopt;
    return static_cast<int>(std::lround(fraction * 255.0));
}

} // namespace

std::optional<TColor> colourOfPixel(std::uint32_t pixel, const PixelMasks &masks)
{
    if ((masks.red & masks.green) || (masks.red & masks.blue) || (masks.green & masks.blue))
        return std::nullopt;
    const int red = channelOfMask(pixel, masks.red);
    const int green = channelOfMask(pixel, masks.green);
    const int blue = channelOfMask(pixel, masks.blue);
    if (red < 0 || green < 0 || blue < 0)
        return std::nullopt;
    return composeColour(red, green, blue);
}

std::optional<TColor> colourOfFractions(double red, double green, double blue)
{
    const auto r = channelOfFraction(red);
    const auto g = channelOfFraction(green);
    const auto b = channelOfFraction(blue);
    if (!r || !g || !b)
        return std::nullopt;
    return composeColour(*r, *g, *b);
}

bool Pick::begin()
{
    if (isOpen())
        return false;
    m_state = PickState::Picking;
    return true;
}

bool Pick::end(PickState state)
{
    if (!isOpen())
        return false;
    m_state = state;
    return true;
}

bool Pick::take(TColor colour, const Channels &channels, const Outputs &outputs)
{
    if (!end(PickState::Taken))
        return false;
    takeIn(colour, channels, outputs);
    return true;
}

bool Pick::cancel() { return end(PickState::Cancelled); }

void Pick::fail(const std::string &message)
{
    if (end(PickState::Failed))
        throw Huevane::Failure(message);
}

WindowCommand windowCommandOf(Key key, Modifiers modifiers)
{
    if (!modifiers.control || modifiers.shift || modifiers.alt)
        return WindowCommand::None;
    switch (key) {
    case Key::V:
        return WindowCommand::PasteCode;
    case Key::P:
        return WindowCommand::StartPick;
    default:
        return WindowCommand::None;
    }
}

PickKey pickKeyOf(Key key, Modifiers modifiers)
{
    const int step = modifiers.shift ? 10 : 1;
    switch (key) {
    case Key::Left:
        return {PickAction::Move, -step, 0};
    case Key::Right:
        return {PickAction::Move, +step, 0};
    case Key::Up:
        return {PickAction::Move, 0, -step};
    case Key::Down:
        return {PickAction::Move, 0, +step};
    case Key::Enter:
    case Key::Space:
        return {PickAction::Take, 0, 0};
    case Key::Escape:
        return {PickAction::Cancel, 0, 0};
    default:
        return {};
    }
}

PickAction pickButtonOf(PointerButton button)
{
    switch (button) {
    case PointerButton::Left:
        return PickAction::Take;
    case PointerButton::Right:
        return PickAction::Cancel;
    default:
        return PickAction::None;
    }
}

namespace {

// One axis: after the pointer, else before it, and within [start, start + extent) where it fits.
int placeAlong(int pointer, int size, int start, int extent)
{
    const int end = start + extent;
    int at = pointer + magnifierGap;
    if (at + size > end)
        at = pointer - magnifierGap - size;
    if (at < start)
        at = start;
    if (at + size > end)
        at = end - size;
    return at;
}

} // namespace

Box magnifierBox(int x, int y, const Box &screen)
{
    Box box{placeAlong(x, magnifierWidth, screen.left, screen.width),
            placeAlong(y, magnifierHeight, screen.top, screen.height),
            magnifierWidth,
            magnifierHeight};
    // On a screen too small for either flip the box could cover the pointer; push it off along
    // the axis with room.
    const bool coversX = x >= box.left && x < box.left + box.width;
    const bool coversY = y >= box.top && y < box.top + box.height;
    if (coversX && coversY)
        box.top = y - box.height - 1 >= screen.top ? y - box.height - 1 : y + 1;
    return box;
}

} // namespace Colour
