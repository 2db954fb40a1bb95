// Arrow-key moves through the window's focus list.
#pragma once

class QKeyEvent;
class QWidget;

// While a push button or the code panel has the focus, the arrow keys walk the window's whole
// focus list (Right/Down forward, Left/Up back), the code panel included although Tab skips it.
// Returns true when the key was such a move.
bool moveFocusByArrowKey(QWidget *current, QKeyEvent *event);
