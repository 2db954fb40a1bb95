// The keys on a focused control: the core's rule over Qt's focus chain.
#include "focuslist.h"

#include "controlkeys.h"
#include "keys.h"
#include "tpanel.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QKeyEvent>
#include <QWidget>

#include <cstddef>
#include <vector>

namespace {

bool inFocusList(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled()
           && ((widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const TPanel *>(widget));
}

} // namespace

bool takeControlKey(QWidget *current, QKeyEvent *event)
{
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
                         qobject_cast<QAbstractSlider *>(widget) != nullptr,
                         qobject_cast<QAbstractButton *>(widget) != nullptr});
    }
    const Colour::ControlKey key = Colour::controlKeyOf(
        stops, index, Huevane::keyOf(*event), Huevane::modifiersOf(event->modifiers()));
    switch (key.action) {
    case Colour::KeyAction::Platform:
        return false;
    case Colour::KeyAction::Nothing:
        break;
    case Colour::KeyAction::Click:
        if (auto *button = qobject_cast<QAbstractButton *>(current))
            button->click();
        break;
    case Colour::KeyAction::Focus: {
        QWidget *target = widgets[static_cast<std::size_t>(key.focus)];
        const int pressed = event->key();
        const bool back = pressed == Qt::Key_Left || pressed == Qt::Key_Up
                          || pressed == Qt::Key_Backtab
                          || (pressed == Qt::Key_Tab && event->modifiers() & Qt::ShiftModifier);
        if (target != current)
            target->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        break;
    }
    }
    event->accept();
    return true;
}
