// The preview and the swatches: their 96-dpi picture drawn at any scale, and their presses.
#include "tshape.h"

#include "pixelgrid.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

bool isSelectingButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace

TShape::TShape(QWidget *parent)
    : QWidget(parent)
{}

void TShape::setShape(ShapeType shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

QColor TShape::brushColor() const
{
    return QColor(Colour::redOf(m_fill), Colour::greenOf(m_fill), Colour::blueOf(m_fill));
}

void TShape::setBrushColor(const QColor &colour)
{
    setFill(Colour::composeColour(colour.red(), colour.green(), colour.blue()));
}

void TShape::setFill(Colour::TColor colour)
{
    Colour::applyFill(m_fill, colour, [this](Colour::TColor fill) {
        m_fill = fill;
        update();
        emit fillChanged(m_fill);
    });
}

void TShape::drawPicture(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(brushColor());
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    if (m_shape == stRoundRect) {
        // Corners follow an ellipse a quarter of the smaller side across.
        const qreal radius = (qMin(width(), height()) / 4) / 2.0;
        painter.drawRoundedRect(outline, radius, radius);
    } else {
        painter.drawRect(outline);
    }
}

QImage TShape::pictureAt96Dpi() const
{
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawPicture(painter);
    return picture;
}

void TShape::paintEvent(QPaintEvent *)
{
    // A 1-pixel pen scaled by a fractional or double device pixel ratio lands on whole device
    // pixels on two sides only; scaling the 96-dpi picture block by block keeps every side of
    // the outline equally thick and the box its full size.
    QPainter painter(this);
    // At 96 dpi the picture is the device image itself: drawn directly, a slider step repaints
    // the preview as cheaply as a plain widget would.
    if (painter.device()->devicePixelRatioF() == 1.0) {
        drawPicture(painter);
        return;
    }
    const QImage picture = pictureAt96Dpi();
    const PixelGrid grid(painter, size(), 1);
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            int end = x + 1;
            while (end < picture.width() && line[end] == line[x])
                ++end;
            if (qAlpha(line[x]) != 0)
                painter.fillRect(grid.cells(x, y, end - x, 1), QColor::fromRgba(line[x]));
            x = end;
        }
    }
}

void TShape::mousePressEvent(QMouseEvent *event)
{
    if (!isSelectingButton(event->button())) {
        event->ignore();
        return;
    }
    event->accept();
    emit mouseDown();
}

void TShape::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }
