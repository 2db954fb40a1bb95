#include "tlabel.h"

#include "fontheight.h"

#include <QEvent>
#include <QFontMetrics>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setIndent(0);
}

void TLabel::setFontHeight(int pixels) { applyFontHeight(this, pixels); }

void TLabel::setText(const QString &text)
{
    QLabel::setText(text);
    fitToText();
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToText();
}

bool TLabel::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        fitToText();
    return QLabel::event(event);
}

void TLabel::fitToText()
{
    // The form gives a label its font before its text: fitting an empty label would load a
    // font (the window's size, bold) that no label ever shows.
    if (text().isEmpty())
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}
