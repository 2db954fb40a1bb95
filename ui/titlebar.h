// A title bar of the window's own, for a Wayland compositor that draws none.
#pragma once

class QWidget;

namespace Huevane {

// Makes `form` frameless and puts a title bar above its client area: the caption, a minimise
// and a close button, and no maximise, which the toolkit's own bar offers whatever the window
// is. Dragging the bar moves the window. The form's controls move down by the bar's height and
// its fixed size grows by as much, so the client area below keeps its size. Returns the height.
int addTitleBar(QWidget &form);

} // namespace Huevane
