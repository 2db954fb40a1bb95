// The substitute chains of the layout's faces.
#include "faces.h"

#include <array>

namespace Colour {

namespace {

constexpr std::array<std::string_view, 9> proportionalSubstitutes{"MS PGothic",
                                                                  "IPAPGothic",
                                                                  "Noto Sans CJK JP",
                                                                  "Yu Gothic UI",
                                                                  "Meiryo UI",
                                                                  "MS UI Gothic",
                                                                  "Segoe UI",
                                                                  "Tahoma",
                                                                  "DejaVu Sans"};

constexpr std::array<std::string_view, 7> fixedPitchSubstitutes{"MS Gothic",
                                                                "IPAGothic",
                                                                "Noto Sans Mono CJK JP",
                                                                "BIZ UDGothic",
                                                                "Consolas",
                                                                "Courier New",
                                                                "DejaVu Sans Mono"};

} // namespace

std::span<const std::string_view> substitutesOf(std::string_view layoutFace)
{
    if (layoutFace == proportionalLayoutFace)
        return proportionalSubstitutes;
    if (layoutFace == fixedPitchLayoutFace)
        return fixedPitchSubstitutes;
    return {};
}

std::string chooseFace(std::string_view layoutFace,
                       const std::function<bool(std::string_view)> &isInstalled)
{
    if (isInstalled(layoutFace))
        return std::string(layoutFace);
    for (const std::string_view substitute : substitutesOf(layoutFace)) {
        if (isInstalled(substitute))
            return std::string(substitute);
    }
    return std::string(layoutFace);
}

} // namespace Colour
