// The Qt signal behind each kind of event the event table names.
#include "events.h"

#include "tbutton.h"
#include "tscrollbar.h"
#include "tshape.h"
#include "ttimer.h"

namespace {

// Calls `use` with the control's signal for the event, or returns false when it has none.
template<typename Use> bool withSignal(QObject *control, Colour::Event event, Use &&use)
{
    switch (event) {
    case Colour::Event::Change:
        if (auto *bar = qobject_cast<QScrollBar *>(control))
            return use(bar, &QScrollBar::valueChanged);
        return false;
    case Colour::Event::MouseDown:
        if (auto *shape = qobject_cast<TShape *>(control))
            return use(shape, &TShape::mouseDown);
        if (auto *button = qobject_cast<TButton *>(control))
            return use(button, &TButton::mouseDown);
        return false;
    case Colour::Event::MouseUp:
        if (auto *button = qobject_cast<TButton *>(control))
            return use(button, &TButton::mouseUp);
        return false;
    case Colour::Event::Timer:
        if (auto *timer = qobject_cast<TTimer *>(control))
            return use(timer, &TTimer::timer);
        return false;
    case Colour::Event::Click:
        if (auto *button = qobject_cast<QPushButton *>(control))
            return use(button, &QPushButton::clicked);
        return false;
    }
    return false;
}

} // namespace

bool connectEvent(QObject *control,
                  Colour::Event event,
                  QObject *context,
                  std::function<void()> handler)
{
    return withSignal(control, event, [&](auto *sender, auto signal) {
        return static_cast<bool>(
            QObject::connect(sender, signal, context, [handler] { handler(); }));
    });
}

bool disconnectEvent(QObject *control, Colour::Event event, QObject *receiver)
{
    return withSignal(control, event, [&](auto *sender, auto signal) {
        return QObject::disconnect(sender, signal, receiver, nullptr);
    });
}
