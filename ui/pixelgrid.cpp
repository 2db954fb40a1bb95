// The device lines of a 96-dpi pixel grid.
#include "pixelgrid.h"

#include "outline.h"

#include <QtMath>

#include <algorithm>

PixelGrid::PixelGrid(const QPainter &painter, QSize size, int edge)
{
    const QTransform toDevice = painter.deviceTransform();
    m_toLogical = toDevice.inverted();
    // Widgets are only ever scaled and moved, never rotated or sheared.
    const qreal scaleX = toDevice.m11();
    const qreal scaleY = toDevice.m22();
    // An outline's device pixels per 96-dpi pixel, the same on all four sides.
    const int thickness = qMax(1, qRound(qMin(scaleX, scaleY)));
    const QPointF origin = toDevice.map(QPointF(0, 0));
    m_columns = Colour::gridLines(origin.x(), size.width(), scaleX, thickness, edge);
    m_rows = Colour::gridLines(origin.y(), size.height(), scaleY, thickness, edge);
}

QRectF PixelGrid::cells(const QRect &pixels) const
{
    const auto at = [](const std::vector<qreal> &grid, int line) {
        return grid[std::size_t(std::clamp(line, 0, int(grid.size()) - 1))];
    };
    const QPointF topLeft(at(m_columns, pixels.left()), at(m_rows, pixels.top()));
    const QPointF bottomRight(at(m_columns, pixels.left() + pixels.width()),
                              at(m_rows, pixels.top() + pixels.height()));
    return m_toLogical.mapRect(QRectF(topLeft, bottomRight));
}
