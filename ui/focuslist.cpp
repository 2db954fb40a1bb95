#include "focuslist.h"

#include "form.h"
#include "tpanel.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace {

bool inFocusList(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled()
           && ((widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const TPanel *>(widget));
}

} // namespace

bool moveFocusByArrowKey(QWidget *current, QKeyEvent *event)
{
    Colour::FocusKey key;
    switch (event->key()) {
    case Qt::Key_Right:
        key = Colour::FocusKey::Right;
        break;
    case Qt::Key_Down:
        key = Colour::FocusKey::Down;
        break;
    case Qt::Key_Left:
        key = Colour::FocusKey::Left;
        break;
    case Qt::Key_Up:
        key = Colour::FocusKey::Up;
        break;
    default:
        return false;
    }
    // The window's focus list is Qt's focus chain, our controls only, from the window round.
    QWidget *window = current->window();
    std::vector<QWidget *> widgets;
    std::vector<Colour::FocusStop> stops;
    int index = -1;
    for (QWidget *widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        if (widget->window() != window || !inFocusList(widget))
            continue;
        if (widget == current)
            index = static_cast<int>(widgets.size());
        widgets.push_back(widget);
        stops.push_back({(widget->focusPolicy() & Qt::TabFocus) != 0,
                         qobject_cast<QAbstractSlider *>(widget) != nullptr});
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const std::optional<int> next = Colour::focusAfterKey(
        stops, index, key, modifiers & Qt::ShiftModifier, modifiers & ~Qt::ShiftModifier);
    if (!next)
        return false;
    const bool forward = key == Colour::FocusKey::Right || key == Colour::FocusKey::Down;
    QWidget *target = widgets[static_cast<std::size_t>(*next)];
    if (target != current)
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    event->accept();
    return true;
}
