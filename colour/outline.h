// The shapes' and the code panel's pictures as boxes of 96-dpi pixels, for every front-end.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

namespace Colour {

// A box of 96-dpi pixels in a control's own box, its top-left pixel at (0, 0).
struct PixelBox
{
    int x;
    int y;
    int width;
    int height;

    bool operator==(const PixelBox &) const = default;
};

// --- Any scale ---------------------------------------------------------------------------------

// Where the lines between a box's 96-dpi pixels fall on a device, so that a picture made of
// 96-dpi pixels can be drawn at any scale as that picture scaled: line n of count + 1 lies at
// origin + n * scale, rounded to a whole device pixel, except that the outermost `edge` pixels
// on each side, the outlines and bevels, are `thickness` device pixels each, the same on all
// four sides. Neighbouring pixels share their lines, so no device pixel is left out or painted
// twice; a box too small for its edges at this scale keeps its lines in order.
std::vector<double> gridLines(double origin, int count, double scale, int thickness, int edge);

// --- The preview and the swatches -----------------------------------------------------------

enum class Ink { Outline, Fill };

struct InkBox
{
    PixelBox box;
    Ink ink;
};

// The width and height of the ellipse a rounded rectangle's corners follow: a quarter of the
// smaller side, the remainder dropped.
constexpr int cornerOf(int width, int height) { return std::min(width, height) / 4; }

// How many pixels at each end of a row of a rounded rectangle show the background. The outline
// runs through the centres of the pixels on an ellipse one pixel smaller than the corner, each
// row and each column taking the pixel nearest to it (half-way going inwards); a pixel is
// background when it lies outside along both its row and its column. Row and column being
// treated alike, each corner is the mirror of its neighbours and of itself across its diagonal.
int cornerCut(int width, int height, int row);

// A rectangle or rounded rectangle with a 1-pixel outline: every pixel of the shape in exactly
// one box, the outline being the shape's pixels beside a pixel outside it (or the box's edge).
// What no box covers shows the background. Rows that look alike share a box, so a plain
// rectangle is five boxes.
std::vector<InkBox> shapePicture(int width, int height, bool rounded);

// --- The code panel -------------------------------------------------------------------------

enum class Shade { Highlight, Shadow, Face };

struct ShadeBox
{
    PixelBox box;
    Shade shade;
};

// A raised outer and a lowered inner bevel, each 1 pixel wide, the bottom-right colour taking
// the two corners where the colours meet, then the face-coloured field inside them, last.
std::array<ShadeBox, 9> panelPicture(int width, int height);

} // namespace Colour
