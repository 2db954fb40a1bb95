// Writing the colour code: "#RRGGBB" from three channel values.
#include "colour.h"

namespace Colour {

namespace {

void appendHexByte(std::string &out, int value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const int byte = clampChannel(value);
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0xF]);
}

} // namespace

std::string formatColourCode(int red, int green, int blue)
{
    std::string code;
    code.reserve(7);
    code.push_back('#');
    appendHexByte(code, red);
    appendHexByte(code, green);
    appendHexByte(code, blue);
    return code;
}

} // namespace Colour
