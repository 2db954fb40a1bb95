// Qt's keys, modifiers and mouse buttons under the core's names: the one place they are mapped.
#pragma once

#include "pick.h"

#include <Qt>

class QKeyEvent;

namespace Huevane {

Colour::Key keyOf(const QKeyEvent &event);
Colour::Modifiers modifiersOf(Qt::KeyboardModifiers modifiers);
Colour::PointerButton pointerButtonOf(Qt::MouseButton button);

} // namespace Huevane
