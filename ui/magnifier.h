// The magnifier of a pick the program draws itself: the pixels around the pointer enlarged, the
// one under it marked, and its code, in a small window beside the pointer.
#pragma once

#include "pick.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class Magnifier : public QWidget
{
public:
    // Where the pixels come from: the colour of a screen pixel (physical pixels of the root),
    // and the read-ahead of a box before the magnifier covers it.
    using ColourAt = std::function<std::optional<Colour::TColor>(int x, int y)>;
    using KeepUnder = std::function<void(const Colour::Box &box)>;

    Magnifier(ColourAt colourAt, KeepUnder keepUnder);

    // Shows the pixels around the pointer at (x, y), physical pixels, and stands beside it.
    void follow(int x, int y);
    // The box it was last placed at, in physical pixels.
    Colour::Box box() const { return m_box; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColourAt m_colourAt;
    KeepUnder m_keepUnder;
    std::array<std::optional<Colour::TColor>, Colour::magnifierCells * Colour::magnifierCells>
        m_cells{};
    Colour::Box m_box{};
};
