// Arrow keys that walk the window's focus list, over Qt's focus chain.
#include "focuslist.h"

#include "form.h"
#include "tpanel.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <utility>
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
    constexpr std::pair<int, Colour::FocusKey> arrows[] = {
        {Qt::Key_Right, Colour::FocusKey::Right},
        {Qt::Key_Down, Colour::FocusKey::Down},
        {Qt::Key_Left, Colour::FocusKey::Left},
        {Qt::Key_Up, Colour::FocusKey::Up},
    };
    const auto arrow = std::find_if(std::begin(arrows), std::end(arrows), [&](const auto &a) {
        return a.first == event->key();
    });
    if (arrow == std::end(arrows))
        return false;
    const Colour::FocusKey key = arrow->second;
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
