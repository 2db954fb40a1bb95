// The device lines of a 96-dpi pixel grid.
#include "pixelgrid.h"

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
    m_columns = lines(origin.x(), size.width(), scaleX, thickness, edge);
    m_rows = lines(origin.y(), size.height(), scaleY, thickness, edge);
}

std::vector<qreal> PixelGrid::lines(qreal origin, int count, qreal scale, int thickness, int edge)
{
    std::vector<qreal> result(std::size_t(count) + 1);
    const qreal first = qRound(origin);
    const qreal last = qRound(origin + count * scale);
    for (int line = 0; line <= count; ++line) {
        qreal device = qRound(origin + line * scale);
        if (line <= edge)
            device = first + line * thickness;
        else if (count - line <= edge)
            device = last - (count - line) * thickness;
        result[std::size_t(line)] = device;
    }
    // A box too small for its edges at this scale keeps its lines in order.
    for (std::size_t line = 1; line < result.size(); ++line)
        result[line] = std::clamp(result[line], result[line - 1], last);
    return result;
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
