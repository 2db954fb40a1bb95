// Bringing a colour in: the take-in operation, the pick's states and keys, and the rules that
// turn what a platform gives (a pixel, the portal's fractions) into channel values.
#pragma once

#include "channels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Colour {

// --- Taking a colour in --------------------------------------------------------------------

// Makes a colour brought in (pasted, dropped, picked) current exactly as a swatch press does:
// the preview first, then blue, green and red (a channel that keeps its value refreshes
// nothing), then the code.
void takeIn(TColor colour, const Channels &channels, const Outputs &outputs);

// Takes the colour the text names in; false, with nothing changed, when the text is no code.
bool takeInText(std::string_view text, const Channels &channels, const Outputs &outputs);

// --- What the platforms give ---------------------------------------------------------------

// One channel of `bits` bits (1..16) scaled to 0..255, rounded to the nearest: 0x3FF of ten
// bits is 255, 0x200 is 128; eight bits stay as they are.
int channelFromBits(std::uint32_t value, int bits);

// The colour masks of a visual (X11's root visual, a DIB section's bit fields).
struct PixelMasks
{
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

// The colour of a pixel of that visual; nothing for masks that are empty, wider than 16 bits,
// not one run of bits, or overlapping.
std::optional<TColor> colourOfPixel(std::uint32_t pixel, const PixelMasks &masks);

// The colour of three fractions 0..1 (the desktop portal's answer); nothing when one is NaN,
// infinite or out of range: a wrong colour is worse than none.
std::optional<TColor> colourOfFractions(double red, double green, double blue);

// --- The pick ------------------------------------------------------------------------------

enum class PickState { Idle, Picking, Taken, Cancelled, Failed };

// One pick at a time. Nothing changes before a colour is taken; a cancel or a failure leaves
// sliders, preview, code panel and clipboard as they were. A request while a pick is open is
// ignored; every end but the first of an open pick is ignored too (a late answer of a portal,
// a second click).
class Pick
{
public:
    PickState state() const { return m_state; }
    bool isOpen() const { return m_state == PickState::Picking; }

    // Opens a pick: true when one was opened, false when one is open already.
    bool begin();
    // Ends the open pick with the colour under the pointer, taking it in.
    bool take(TColor colour, const Channels &channels, const Outputs &outputs);
    // Ends the open pick without a colour (the user's cancel), silently.
    bool cancel();
    // Ends the open pick on a failure, then throws it as a Huevane::Failure with `message`, for
    // the failure report; does nothing when no pick is open.
    void fail(const std::string &message);

private:
    bool end(PickState state);

    PickState m_state = PickState::Idle;
};

// --- Keys and buttons ----------------------------------------------------------------------

enum class Key { Other, V, P, Left, Right, Up, Down, Enter, Space, Escape, Tab };

struct Modifiers
{
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class WindowCommand { None, PasteCode, StartPick };

// What a key does wherever the focus is, outside a pick: Ctrl+V takes the clipboard's code in,
// Ctrl+P starts a pick (with no other modifier); every other key is the controls' own.
WindowCommand windowCommandOf(Key key, Modifiers modifiers);

enum class PickAction { None, Move, Take, Cancel };

struct PickKey
{
    PickAction action = PickAction::None;
    int dx = 0; // for Move: physical pixels
    int dy = 0;
};

// What a key does during a pick the program draws itself: the arrows move the pointer by one
// pixel (ten with Shift), Enter and Space take the colour under it, Escape cancels.
PickKey pickKeyOf(Key key, Modifiers modifiers);

enum class PointerButton { Left, Right, Middle, Other };

// During a pick a left click takes, a right click cancels, any other button does nothing.
PickAction pickButtonOf(PointerButton button);

// --- The magnifier -------------------------------------------------------------------------

// Pixels across the magnifier's grid (odd: the middle one is under the pointer), the size each
// is drawn at, and the height of the code's strip beneath the grid, all in physical pixels.
inline constexpr int magnifierCells = 11;
inline constexpr int magnifierZoom = 10;
inline constexpr int magnifierStrip = 24;
inline constexpr int magnifierWidth = magnifierCells * magnifierZoom;
inline constexpr int magnifierHeight = magnifierCells * magnifierZoom + magnifierStrip;
// From the pointer to the magnifier's nearest corner.
inline constexpr int magnifierGap = 16;

struct Box
{
    int left;
    int top;
    int width;
    int height;
};

// Where the magnifier stands for a pointer at (x, y) on a screen (monitor) `screen`: below and
// right of the pointer, flipped to the other side where it would leave the screen, and kept on
// it; never under the pointer, so it can never be the pixel picked.
Box magnifierBox(int x, int y, const Box &screen);

} // namespace Colour
