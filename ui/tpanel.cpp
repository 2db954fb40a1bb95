// The code panel's bevels, caption font and arrow-key focus.
#include "tpanel.h"

#include "faces.h"
#include "focuslist.h"
#include "fontheight.h"
#include "fonts.h"
#include "outline.h"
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
    if (!m_shown.change(caption.toStdString()))
        return;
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
    const auto colourOf = [&colours](Colour::Shade shade) {
        switch (shade) {
        case Colour::Shade::Highlight:
            return colours.color(QPalette::Light);
        case Colour::Shade::Shadow:
            return colours.color(QPalette::Dark);
        case Colour::Shade::Face:
            break;
        }
        return colours.color(QPalette::Button);
    };
    // Strips one 96-dpi pixel wide, filled rather than stroked, so that at any scale they meet
    // without a gap and every side is equally thick.
    const PixelGrid grid(painter, size(), 2);
    const auto picture = Colour::panelPicture(width(), height());
    for (const Colour::ShadeBox &box : picture)
        painter.fillRect(grid.cells(box.box.x, box.box.y, box.box.width, box.box.height),
                         colourOf(box.shade));
    const Colour::PixelBox &inside = picture.back().box;
    const QRectF field = grid.cells(inside.x, inside.y, inside.width, inside.height);
    painter.setPen(colours.color(QPalette::WindowText));
    painter.setFont(drawingFont());
    painter.drawText(field, Qt::AlignCenter | Qt::TextSingleLine, caption());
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
