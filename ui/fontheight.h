// Fonts sized by character height in pixels, as the layout gives them.
#pragma once

#include <QWidget>

// Layout fonts are given by character height in pixels at 96 dpi, which a point size in a form
// cannot always hold (13 px is 9.75 pt).
inline void applyFontHeight(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}
