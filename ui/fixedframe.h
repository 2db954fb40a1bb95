// Holds the main window to its fixed frame where a window system would make it larger.
#pragma once

class QWidget;

namespace Huevane {

// Tells the window managers that the form can be neither resized nor maximised, gives it a title
// bar of its own on a Wayland compositor that draws none, refuses a maximise, and keeps the
// form's layout whole and centred when a manager forces a larger size on it anyway (tiling,
// fullscreen, a foreign configure request). The form's minimum size is its one size.
void holdFixedFrame(QWidget &form);

} // namespace Huevane
