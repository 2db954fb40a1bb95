// The layout's two faces and the chain of faces that stands in for each where it is missing.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace Colour {

// Japanese system faces that few systems but Japanese Windows have (UTF-8).
inline constexpr std::string_view proportionalLayoutFace = "ＭＳ Ｐゴシック";
inline constexpr std::string_view fixedPitchLayoutFace = "ＭＳ ゴシック";

// The faces that stand in for a layout face, best first: the face by its other name, Japanese
// gothic faces of like size, then faces of like kind that Windows and Linux desktops have. None
// for a face that is not the layout's.
std::span<const std::string_view> substitutesOf(std::string_view layoutFace);

// The face text in the layout's face is drawn in: the layout's own where it is installed,
// otherwise the first installed one of its substitutes, and failing all the layout's again,
// for the platform to map as it can.
std::string chooseFace(std::string_view layoutFace,
                       const std::function<bool(std::string_view)> &isInstalled);

} // namespace Colour
