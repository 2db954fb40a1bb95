// The magnifier: placed by the core's rule, in physical pixels, on the monitor under the pointer.
#include "magnifier.h"

#include "colour.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// A monitor in physical pixels. Qt scales a screen about its own top-left corner, which stays
// where it is in both units.
struct PhysicalScreen
{
    Colour::Box box;
    QPoint origin;
    qreal ratio;
};

PhysicalScreen physicalScreenAt(int x, int y)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    PhysicalScreen first{{0, 0, 0, 0}, {}, 1.0};
    for (QScreen *screen : screens) {
        const QRect geometry = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const PhysicalScreen candidate{{geometry.x(),
                                        geometry.y(),
                                        int(std::lround(geometry.width() * ratio)),
                                        int(std::lround(geometry.height() * ratio))},
                                       geometry.topLeft(),
                                       ratio};
        if (first.box.width == 0)
            first = candidate;
        const Colour::Box &box = candidate.box;
        if (x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height)
            return candidate;
    }
    return first;
}

} // namespace

Magnifier::Magnifier(ColourAt colourAt, KeepUnder keepUnder)
    : QWidget(nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                  | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::WindowTransparentForInput)
    , m_colourAt(std::move(colourAt))
    , m_keepUnder(std::move(keepUnder))
{
    setObjectName(QStringLiteral("Magnifier"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Magnifier::follow(int x, int y)
{
    const PhysicalScreen screen = physicalScreenAt(x, y);
    const Colour::Box box = Colour::magnifierBox(x, y, screen.box);
    // Logical pixels round to a physical pixel off; what may be covered is read a little wider.
    m_keepUnder({box.left - 2, box.top - 2, box.width + 4, box.height + 4});
    constexpr int half = Colour::magnifierCells / 2;
    for (int row = 0; row < Colour::magnifierCells; ++row) {
        for (int column = 0; column < Colour::magnifierCells; ++column)
            m_cells[std::size_t(row * Colour::magnifierCells + column)]
                = m_colourAt(x + column - half, y + row - half);
    }
    m_box = box;
    const qreal ratio = screen.ratio;
    const QRect logical(screen.origin.x() + int(std::floor((box.left - screen.origin.x()) / ratio)),
                        screen.origin.y() + int(std::floor((box.top - screen.origin.y()) / ratio)),
                        int(std::ceil(box.width / ratio)),
                        int(std::ceil(box.height / ratio)));
    if (geometry() != logical)
        setGeometry(logical);
    if (!isVisible())
        show();
    update();
}

void Magnifier::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Drawn in physical pixels: each screen pixel becomes a square of magnifierZoom of them.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    constexpr int zoom = Colour::magnifierZoom;
    constexpr int cells = Colour::magnifierCells;
    painter.fillRect(0, 0, Colour::magnifierWidth + 2, Colour::magnifierHeight + 2, Qt::black);
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const auto &cell = m_cells[std::size_t(row * cells + column)];
            const QColor colour = cell ? QColor::fromRgb(Colour::redOf(*cell),
                                                         Colour::greenOf(*cell),
                                                         Colour::blueOf(*cell))
                                       : QColor(Qt::darkGray);
            painter.fillRect(column * zoom, row * zoom, zoom, zoom, colour);
        }
    }
    // The pixel under the pointer: a black ring inside a white one, seen on any colour.
    constexpr int middle = cells / 2 * zoom;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(middle - 2, middle - 2, zoom + 3, zoom + 3);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(middle - 1, middle - 1, zoom + 1, zoom + 1);

    const auto &centre = m_cells[std::size_t(cells / 2 * cells + cells / 2)];
    const QString code
        = centre ? QString::fromStdString(Colour::formatColourCode(
              Colour::redOf(*centre), Colour::greenOf(*centre), Colour::blueOf(*centre)))
                 : QStringLiteral("-");
    QFont font = this->font();
    font.setPixelSize(Colour::magnifierStrip * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, cells * zoom, Colour::magnifierWidth, Colour::magnifierStrip),
                     Qt::AlignCenter,
                     code);
}
