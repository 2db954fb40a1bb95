// The keys on a focused control, over Qt's focus chain.
#pragma once

class QKeyEvent;
class QWidget;

// Does what the core's control-key rule says for a key on the focused `current`: a click, a
// move along the window's focus list (the code panel included although Tab skips it), or
// nothing. Returns true when the key was taken so; false: it is the control's own.
bool takeControlKey(QWidget *current, QKeyEvent *event);
