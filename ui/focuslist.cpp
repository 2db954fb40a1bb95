#include "focuslist.h"

#include "tpanel.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

bool inFocusList(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled()
           && ((widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const TPanel *>(widget));
}

} // namespace

bool moveFocusByArrowKey(QWidget *current, QKeyEvent *event)
{
    bool forward = false;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        forward = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        break;
    default:
        return false;
    }
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    QWidget *candidate = current;
    do {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    } while (candidate != current
             && (candidate->window() != current->window() || candidate == current->window()
                 || !inFocusList(candidate)));
    if (candidate != current)
        candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    event->accept();
    return true;
}
