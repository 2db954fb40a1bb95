// Qt's keys, modifiers and mouse buttons under the core's names.
#include "keys.h"

#include <QKeyEvent>

namespace Huevane {

Colour::Key keyOf(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_V:
        return Colour::Key::V;
    case Qt::Key_P:
        return Colour::Key::P;
    case Qt::Key_Left:
        return Colour::Key::Left;
    case Qt::Key_Right:
        return Colour::Key::Right;
    case Qt::Key_Up:
        return Colour::Key::Up;
    case Qt::Key_Down:
        return Colour::Key::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Colour::Key::Enter;
    case Qt::Key_Space:
        return Colour::Key::Space;
    case Qt::Key_Escape:
        return Colour::Key::Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Colour::Key::Tab;
    default:
        return Colour::Key::Other;
    }
}

Colour::Modifiers modifiersOf(Qt::KeyboardModifiers modifiers)
{
    return {modifiers.testFlag(Qt::ShiftModifier),
            modifiers.testFlag(Qt::ControlModifier),
            modifiers.testFlag(Qt::AltModifier)};
}

Colour::PointerButton pointerButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return Colour::PointerButton::Left;
    case Qt::RightButton:
        return Colour::PointerButton::Right;
    case Qt::MiddleButton:
        return Colour::PointerButton::Middle;
    default:
        return Colour::PointerButton::Other;
    }
}

} // namespace Huevane
