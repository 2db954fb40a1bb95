// How a pick from the screen made by a desktop service ends: a colour, a cancel, or a failure.
#pragma once

#include "colour.h"

#include <string>

namespace Desktop {

struct PickAnswer
{
    enum class Kind { Taken, Cancelled, Failed };

    Kind kind = Kind::Failed;
    Colour::TColor colour = 0; // when taken
    std::string message;       // when failed: what the failure report says (UTF-8)
};

} // namespace Desktop
