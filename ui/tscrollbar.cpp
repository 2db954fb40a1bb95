#include "tscrollbar.h"

TScrollBar::TScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setInvertedControls(false);
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(1);
}
