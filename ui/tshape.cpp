// The preview and the swatches: their 96-dpi picture drawn at any scale, and their presses.
#include "tshape.h"

#include "keys.h"
#include "outline.h"
#include "pixelgrid.h"

#include <QMouseEvent>
#include <QPainter>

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

void TShape::paintEvent(QPaintEvent *)
{
    // The core's boxes of 96-dpi pixels, each filled as a block of whole device pixels: at any
    // scale every side of the outline is equally thick, and at 96 dpi the corners cut exactly
    // the pixels every front-end cuts. Outside the boxes the window shows through.
    QPainter painter(this);
    const PixelGrid grid(painter, size(), 1);
    const QColor fill = brushColor();
    for (const Colour::InkBox &box :
         Colour::shapePicture(width(), height(), m_shape == stRoundRect)) {
        painter.fillRect(grid.cells(box.box.x, box.box.y, box.box.width, box.box.height),
                         box.ink == Colour::Ink::Outline ? QColor(Qt::black) : fill);
    }
}

void TShape::mousePressEvent(QMouseEvent *event)
{
    // Left, right and middle select, as on a push button; the others are not the shape's.
    if (Huevane::pointerButtonOf(event->button()) == Colour::PointerButton::Other) {
        event->ignore();
        return;
    }
    event->accept();
    emit mouseDown();
}

void TShape::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }
