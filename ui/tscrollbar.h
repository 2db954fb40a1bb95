#pragma once

#include "channels.h"

#include <QScrollBar>

// A channel slider. QScrollBar already clamps, notifies (valueChanged) only on a real change and
// does so before setValue() returns; what differs from the desktop slider we stand in for is
// fixed here: a tab stop, Left/Right not swapped on a horizontal bar, a page step of one.
class TScrollBar : public QScrollBar, public Colour::Channel
{
    Q_OBJECT

public:
    explicit TScrollBar(QWidget *parent = nullptr);

    int position() const override { return value(); }
    void setPosition(int value) override { setValue(value); }
};
