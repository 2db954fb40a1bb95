// PixelGrid: 96-dpi pictures drawn pixel-exact at any scale.
#pragma once

#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <vector>

// The core's grid lines (Colour::gridLines) of a control on the painter's device: every 96-dpi
// pixel of the control a block of whole device pixels, the outermost `edge` on each side
// equally thick.
class PixelGrid
{
public:
    PixelGrid(const QPainter &painter, QSize size, int edge);

    // The logical rectangle whose device image covers exactly the blocks of these 96-dpi pixels.
    QRectF cells(const QRect &pixels) const;
    QRectF cells(int x, int y, int width, int height) const
    {
        return cells(QRect(x, y, width, height));
    }

private:
    QTransform m_toLogical;
    std::vector<qreal> m_columns; // device x of each vertical grid line, 0..width
    std::vector<qreal> m_rows;    // device y of each horizontal grid line, 0..height
};
