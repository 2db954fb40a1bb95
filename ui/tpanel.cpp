// The code panel's bevels, caption font and arrow-key focus.
#include "tpanel.h"

#include "faces.h"
#include "focuslist.h"
#include "fontheight.h"
#include "fonts.h"
#include "pixelgrid.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

TPanel::TPanel(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(caption);
    update();
    emit captionChanged(caption);
}

void TPanel::setText(const std::string &text) { setCaption(QString::fromStdString(text)); }

void TPanel::setFontHeight(int pixels) { applyFontHeight(this, pixels); }

QFont TPanel::captionFont() const
{
    registerFixedPitchSubstitutes();
    return font();
}

QFont TPanel::drawingFont() const
{
    if (!m_drawingFontKnown) {
        m_drawingFont = captionFont();
        // Qt looks the name up again on every paint, lower-cased; given so, it is used as is.
        if (m_drawingFont.family().toStdString() == Colour::fixedPitchLayoutFace)
            m_drawingFont.setFamilies({fixedPitchFace().toLower()});
        m_drawingFontKnown = true;
    }
    return m_drawingFont;
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const QColor highlight = colours.color(QPalette::Light);
    const QColor shadow = colours.color(QPalette::Dark);
    // Each bevel is a ring of strips one 96-dpi pixel wide, filled rather than stroked, so that
    // at any scale the strips meet without a gap and every side is equally thick.
    const PixelGrid grid(painter, size(), 2);
    const auto bevel = [&](int inset, const QColor &topLeft, const QColor &bottomRight) {
        const int w = width() - 2 * inset;
        const int h = height() - 2 * inset;
        // The bottom-right colour takes the two corners where the colours meet.
        painter.fillRect(grid.cells(inset, inset, w - 1, 1), topLeft);
        painter.fillRect(grid.cells(inset, inset, 1, h - 1), topLeft);
        painter.fillRect(grid.cells(inset, inset + h - 1, w, 1), bottomRight);
        painter.fillRect(grid.cells(inset + w - 1, inset, 1, h), bottomRight);
    };
    bevel(0, highlight, shadow);
    bevel(1, shadow, highlight);
    const QRectF field = grid.cells(rect().adjusted(2, 2, -2, -2));
    painter.fillRect(field, colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::WindowText));
    painter.setFont(drawingFont());
    painter.drawText(field, Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

void TPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_drawingFontKnown = false;
    QWidget::changeEvent(event);
}

void TPanel::keyPressEvent(QKeyEvent *event)
{
    if (takeControlKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}
