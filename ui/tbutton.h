// TButton, the push button behind "Dark", "Bright" and "Clipboard".
#pragma once

#include "pushbutton.h"

#include <QPushButton>

// QPushButton under the core's press bookkeeping and control keys, shown as the default button
// while it has the focus.
class TButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

public:
    explicit TButton(QWidget *parent = nullptr);

    int fontHeight() const { return font().pixelSize(); }
    void setFontHeight(int pixels);

signals:
    // As Colour::ButtonPresses reports them; a press cut short (the window loses activation or
    // is blocked, the button is hidden) is a release.
    void mouseDown();
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void interruptPress();

    Colour::ButtonPresses m_presses;
};
