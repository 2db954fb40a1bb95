// Reading a colour code a user pastes or drops: the forms accepted, and everything refused.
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

} // namespace Colour
