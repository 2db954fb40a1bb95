#include "tscrollbar.h"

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
