#include "tscrollbar.h"

#include "failure.h"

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
    setValue(value);
    // The change handler ran inside setValue(), behind Qt's signal: a failure it kept ends the
    // handler that set us, here.
    Huevane::passOnPendingFailure();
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
    // As on any scroll bar, turning the wheel down (or right) moves the thumb right; a notch is
    // 120 units, and high-resolution wheels send fractions of one that add up.
    const QPoint delta = event->angleDelta();
    int units = delta.y() != 0 ? delta.y() : delta.x();
    if (event->inverted())
        units = -units;
    m_wheelRemainder += units;
    event->accept();
    constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
    while (m_wheelRemainder >= notch) {
        m_wheelRemainder -= notch;
        triggerAction(SliderSingleStepSub);
    }
    while (m_wheelRemainder <= -notch) {
        m_wheelRemainder += notch;
        triggerAction(SliderSingleStepAdd);
    }
}
