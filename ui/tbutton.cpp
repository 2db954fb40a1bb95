// The push buttons' presses, releases, Enter and default look.
#include "tbutton.h"

#include "focuslist.h"
#include "fontheight.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr Qt::MouseButtons reportedButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

} // namespace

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
    const Qt::MouseButton button = event->button();
    if (!(reportedButtons & button)) {
        event->ignore();
        return;
    }
    if (button == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        QPushButton::mousePressEvent(event);
    }
    event->accept();
    m_held |= button;
    emit mouseDown();
}

void TButton::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void TButton::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (!(reportedButtons & button)) {
        event->ignore();
        return;
    }
    if (button == Qt::LeftButton)
        QPushButton::mouseReleaseEvent(event);
    event->accept();
    m_held &= ~button;
    emit mouseUp();
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Every press is a click, the keyboard's repeats of a held key included, as on the
        // desktop's own push buttons. Space is QPushButton's: one click, when it is let go.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            click();
        event->accept();
        return;
    }
    if (moveFocusByArrowKey(this, event))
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
    if (m_held == Qt::NoButton)
        return;
    m_held = Qt::NoButton;
    setDown(false);
    emit mouseUp();
}
