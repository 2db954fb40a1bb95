// The push buttons: their presses and releases, keys and default look.
#include "tbutton.h"

#include "focuslist.h"
#include "fontheight.h"
#include "keys.h"

#include <QKeyEvent>
#include <QMouseEvent>

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
{
    // Qt would move the focus on a press of any button before we see it; only the left moves it.
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
}

void TButton::setFontHeight(int pixels) { applyFontHeight(this, pixels); }

void TButton::mousePressEvent(QMouseEvent *event)
{
    if (!m_presses.press(Huevane::pointerButtonOf(event->button()))) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        QPushButton::mousePressEvent(event);
    }
    event->accept();
    emit mouseDown();
}

void TButton::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void TButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool reported = m_presses.release(Huevane::pointerButtonOf(event->button()));
    // The platform's own release (the click, the sunken look) is the left button's, held or not.
    if (event->button() == Qt::LeftButton)
        QPushButton::mouseReleaseEvent(event);
    if (!reported) {
        event->ignore();
        return;
    }
    event->accept();
    emit mouseUp();
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    // Enter's clicks are the core's; Space is QPushButton's: one click, when it is let go.
    if (takeControlKey(this, event))
        return;
    QPushButton::keyPressEvent(event);
}

void TButton::focusInEvent(QFocusEvent *event)
{
    setDefault(true);
    QPushButton::focusInEvent(event);
}

void TButton::focusOutEvent(QFocusEvent *event)
{
    setDefault(false);
    QPushButton::focusOutEvent(event);
}

bool TButton::event(QEvent *event)
{
    // A child never sees ActivationChange, which goes to the window alone; the window passes
    // WindowDeactivate on to its children. A modal window blocks ours before it takes the
    // activation, and with the window blocked no release would reach us either.
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate || type == QEvent::WindowBlocked)
        interruptPress();
    return QPushButton::event(event);
}

void TButton::hideEvent(QHideEvent *event)
{
    interruptPress();
    QPushButton::hideEvent(event);
}

void TButton::interruptPress()
{
    if (!m_presses.cutShort())
        return;
    setDown(false);
    emit mouseUp();
}
