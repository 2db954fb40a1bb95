#include "tpanel.h"

#include "focuslist.h"
#include "fontheight.h"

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

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const QColor highlight = colours.color(QPalette::Light);
    const QColor shadow = colours.color(QPalette::Dark);
    const auto bevel
        = [&painter](const QRect &box, const QColor &topLeft, const QColor &bottomRight) {
              painter.setPen(topLeft);
              painter.drawLine(box.topLeft(), box.topRight());
              painter.drawLine(box.topLeft(), box.bottomLeft());
              painter.setPen(bottomRight);
              painter.drawLine(box.bottomLeft(), box.bottomRight());
              painter.drawLine(box.topRight(), box.bottomRight());
          };
    const QRect outer = rect();
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QRect field = inner.adjusted(1, 1, -1, -1);
    bevel(outer, highlight, shadow);
    bevel(inner, shadow, highlight);
    painter.fillRect(field, colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(field, Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

void TPanel::keyPressEvent(QKeyEvent *event)
{
    if (moveFocusByArrowKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}
