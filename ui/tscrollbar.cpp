// The channel slider's setup, focus mark and wheel steps.
#include "tscrollbar.h"

#include "focuslist.h"
#include "slider.h"

#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QWheelEvent>

TScrollBar::TScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setInvertedControls(false);
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(1);
}

void TScrollBar::setPosition(int value)
{
    Colour::applyPosition(this->value(), value, [this](int position) { setValue(position); });
}

void TScrollBar::keyPressEvent(QKeyEvent *event)
{
    // The arrows are the bar's own; Enter and Escape are the window's rule.
    if (takeControlKey(this, event))
        return;
    QScrollBar::keyPressEvent(event);
}

void TScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    // The arrows take the keys while the bar has the focus; without a mark a keyboard user
    // cannot tell which bar they will move.
    if (!hasFocus())
        return;
    QStyleOptionSlider bar;
    initStyleOption(&bar);
    QStyleOptionFocusRect mark;
    mark.initFrom(this);
    mark.backgroundColor = palette().color(QPalette::Button);
    mark.rect
        = style()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarGroove, this);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, mark);
}

void TScrollBar::wheelEvent(QWheelEvent *event)
{
    // As on any scroll bar, turning the wheel down (or right) moves the thumb right. Qt counts
    // both the wheel's turn up and its tilt left as positive.
    const QPoint delta = event->angleDelta();
    int units = delta.y() != 0 ? delta.y() : delta.x();
    if (event->inverted())
        units = -units;
    event->accept();
    for (int steps = m_wheel.add(-units); steps != 0; steps += steps > 0 ? -1 : +1)
        triggerAction(steps > 0 ? SliderSingleStepAdd : SliderSingleStepSub);
}
