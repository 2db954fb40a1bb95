// Reading a colour code a user pastes or drops, and a channel's value given as text: the forms
// accepted, and everything refused.
#pragma once

#include "colour.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace Colour {

// Longer text is refused unread: no form we accept comes near it, and a pasted 10 MB text must
// cost nothing.
inline constexpr std::size_t longestCodeText = 256;

// The colour the whole text names, white space around it ignored and letters in any case:
// "#RRGGBB", "RRGGBB", "#RGB", "RGB" (each digit doubled), "rgb(R, G, B)" and "rgb(R G B)" with
// whole numbers 0-255, or the name of one of the sixteen presets. Nothing for any other text
// (alpha forms, other digit counts, fractions, numbers out of range, empty text).
std::optional<TColor> readColourCode(std::string_view text);

// A channel's value given as text (a screen reader setting a slider), read as the numbers of
// "rgb(R, G, B)" are: white space around it ignored, then a whole number 0-255 in one to three
// decimal digits. Nothing for any other text (signs, fractions, other characters, a NUL and
// what follows it, numbers out of range, empty text, text longer than longestCodeText).
std::optional<int> readChannelValue(std::string_view text);

} // namespace Colour
