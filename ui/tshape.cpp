#include "tshape.h"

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
    colour &= 0xFFFFFFu;
    if (colour == m_fill)
        return;
    m_fill = colour;
    update();
    emit fillChanged(m_fill);
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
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
