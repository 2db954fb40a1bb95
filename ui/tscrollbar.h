// TScrollBar, the slider of one colour channel.
#pragma once

#include "channels.h"
#include "slider.h"

#include <QScrollBar>

// A channel slider. QScrollBar already clamps, notifies (valueChanged) only on a real change and
// does so before setValue() returns; what a channel slider needs on top of that is
// fixed here: a tab stop, Left/Right not swapped on a horizontal bar, a page step of one, and a
// wheel notch that is one line action (Qt would jump three lines in one change), and a focus
// mark while the bar has the keyboard focus, which Qt's own scroll bars never show.
class TScrollBar : public QScrollBar, public Colour::Channel
{
    Q_OBJECT

public:
    explicit TScrollBar(QWidget *parent = nullptr);

    int position() const override { return value(); }
    void setPosition(int value) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    Colour::WheelSteps m_wheel;
};
