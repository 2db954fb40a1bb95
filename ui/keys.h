// Qt's keys and modifiers under the core's names: the one place they are mapped.
#pragma once

#include "pick.h"

#include <Qt>

class QKeyEvent;

namespace Huevane {

Colour::Key keyOf(const QKeyEvent &event);
Colour::Modifiers modifiersOf(Qt::KeyboardModifiers modifiers);

} // namespace Huevane
