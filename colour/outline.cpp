// The rounded outline's corner rule and the boxes of the shapes' and the panel's pictures.
#include "outline.h"

#include <cmath>

namespace Colour {

namespace {

// Whether the pixel (x, y) of a top-left corner lies outside the outline along its column. In
// doubled units the ellipse through the outline pixels' centres has its centre at (a, a) and
// the radius a, a being the corner less one; so every comparison stays exact in integers.
bool outsideAlongColumn(int corner, int x, int y)
{
    const int a = corner - 1;
    const int dx = a - 2 * x;
    const int dy = a - 2 * y - 1;
    return dx > 0 && dy >= 0 && dx * dx + dy * dy >= a * a;
}

bool background(int corner, int x, int y)
{
    return outsideAlongColumn(corner, x, y) && outsideAlongColumn(corner, y, x);
}

} // namespace

std::vector<double> gridLines(double origin, int count, double scale, int thickness, int edge)
{
    std::vector<double> lines(static_cast<std::size_t>(std::max(count, 0)) + 1);
    const double first = std::round(origin);
    const double last = std::round(origin + count * scale);
    for (int line = 0; line <= count; ++line) {
        double device = std::round(origin + line * scale);
        if (line <= edge)
            device = first + line * thickness;
        else if (count - line <= edge)
            device = last - (count - line) * thickness;
        lines[static_cast<std::size_t>(line)] = std::clamp(device, first, std::max(first, last));
    }
    for (std::size_t line = 1; line < lines.size(); ++line)
        lines[line] = std::max(lines[line], lines[line - 1]);
    return lines;
}

int cornerCut(int width, int height, int row)
{
    if (row < 0 || row >= height)
        return 0;
    const int corner = cornerOf(width, height);
    const int fromEdge = std::min(row, height - 1 - row);
    int cut = 0;
    while (2 * (cut + 1) <= width && background(corner, cut, fromEdge))
        ++cut;
    return cut;
}

std::vector<InkBox> shapePicture(int width, int height, bool rounded)
{
    std::vector<InkBox> boxes;
    if (width <= 0 || height <= 0)
        return boxes;
    const auto cut = [&](int row) {
        return rounded ? cornerCut(width, height, row) : 0;
    };
    // One row from each end: its background, its outline and (when the outline leaves room)
    // its fill, as three runs.
    struct Row
    {
        int background;
        int outline; // 0: the outline takes the whole row between the background
        bool operator==(const Row &) const = default;
    };
    const auto rowAt = [&](int y) {
        const int b = cut(y);
        if (y == 0 || y == height - 1)
            return Row{b, 0};
        const int o = std::max({1, cut(y - 1) - b, cut(y + 1) - b});
        return 2 * (b + o) >= width ? Row{b, 0} : Row{b, o};
    };
    for (int top = 0; top < height;) {
        const Row row = rowAt(top);
        int bottom = top + 1;
        while (bottom < height && rowAt(bottom) == row)
            ++bottom;
        const int rows = bottom - top;
        const int across = width - 2 * row.background;
        if (row.outline == 0) {
            boxes.push_back({{row.background, top, across, rows}, Ink::Outline});
        } else {
            boxes.push_back({{row.background, top, row.outline, rows}, Ink::Outline});
            boxes.push_back(
                {{row.background + row.outline, top, across - 2 * row.outline, rows}, Ink::Fill});
            boxes.push_back(
                {{width - row.background - row.outline, top, row.outline, rows}, Ink::Outline});
        }
        top = bottom;
    }
    return boxes;
}

std::array<ShadeBox, 9> panelPicture(int width, int height)
{
    std::array<ShadeBox, 9> boxes{};
    std::size_t at = 0;
    const auto bevel = [&](int inset, Shade topLeft, Shade bottomRight) {
        const int w = std::max(0, width - 2 * inset);
        const int h = std::max(0, height - 2 * inset);
        boxes[at++] = {{inset, inset, std::max(0, w - 1), std::min(1, h)}, topLeft};
        boxes[at++] = {{inset, inset + 1, std::min(1, w), std::max(0, h - 2)}, topLeft};
        boxes[at++] = {{inset, inset + h - 1, w, std::min(1, h)}, bottomRight};
        boxes[at++] = {{inset + w - 1, inset, std::min(1, w), std::max(0, h - 1)}, bottomRight};
    };
    bevel(0, Shade::Highlight, Shade::Shadow);
    bevel(1, Shade::Shadow, Shade::Highlight);
    boxes[at] = {{2, 2, std::max(0, width - 4), std::max(0, height - 4)}, Shade::Face};
    return boxes;
}

} // namespace Colour
