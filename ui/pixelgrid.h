// PixelGrid: 96-dpi pictures drawn pixel-exact at any scale.
#pragma once

#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <vector>

// Where the lines between a control's 96-dpi pixels fall on the device, so that a picture drawn
// pixel by pixel at 96 dpi can be drawn at any scale as that picture scaled: every 96-dpi pixel
// becomes a block of whole device pixels, neighbouring blocks share their edges (no device pixel
// is left out or painted twice), and the outermost `edge` pixels on each side, the outlines and
// bevels, become blocks of the same thickness on all four sides.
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
    static std::vector<qreal> lines(qreal origin, int count, qreal scale, int thickness, int edge);

    QTransform m_toLogical;
    std::vector<qreal> m_columns; // device x of each vertical grid line, 0..width
    std::vector<qreal> m_rows;    // device y of each horizontal grid line, 0..height
};
