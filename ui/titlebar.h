// A title bar of the window's own, for a Wayland compositor that draws none.
#pragma once

#include <QByteArrayView>

class QWidget;

namespace Huevane {

// How the bar looks. On GNOME every program of the desktop's own has a header bar, and a bar
// unlike theirs is the one window that looks foreign there; elsewhere the bar takes the
// desktop's palette, the colours its platform theme gives Qt (KDE's colour scheme on Plasma,
// Qt's own where the desktop names none, as on weston or sway).
enum class TitleBarLook { Palette, HeaderBar };

// The look for the desktops named in XDG_CURRENT_DESKTOP, a list separated by colons whose
// names a session sets ("GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME").
TitleBarLook titleBarLookFor(QByteArrayView currentDesktop);

// The bar's height in each look: GNOME's header bars are 46 pixels and a shade line.
int titleBarHeight(TitleBarLook look);

// Makes `form` frameless and puts a title bar above its client area: the caption, a minimise
// and a close button, and no maximise, which the toolkit's own bar offers whatever the window
// is. Dragging the bar moves the window, and a right click opens the compositor's window menu
// where it offers one. The form's controls move down by the bar's height and its fixed size
// grows by as much, so the client area below keeps its size. Returns the height. Without a
// look, the desktop this runs on chooses it.
int addTitleBar(QWidget &form, TitleBarLook look);
int addTitleBar(QWidget &form);

// Tells screen readers that `form` is a frame, a window with a title of its own: a plain widget
// reads as a filler, whatever draws its title bar.
void readAsFrame(QWidget &form);

} // namespace Huevane
