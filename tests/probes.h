// What the widget tests watch on the real window: its writes, its paints, scroll bar parts.
#pragma once

#include "Unit1.h"

#include <QEvent>
#include <QObject>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>

inline QString fillEntry(Colour::TColor fill)
{
    return QStringLiteral("fill ")
           + QStringLiteral("%1").arg(fill, 6, 16, QLatin1Char('0')).toUpper();
}

inline QString textEntry(const QString &text) { return QStringLiteral("text ") + text; }

// Every write that reached the preview or the code panel, in order, and the number of refreshes
// (one per slider notification, which is what runs them).
class WriteLog : public QObject
{
public:
    explicit WriteLog(const Ui::TForm1 &ui)
    {
        connect(ui.Shape1, &TShape::fillChanged, this, [this](Colour::TColor fill) {
            entries << fillEntry(fill);
        });
        connect(ui.Panel1, &TPanel::captionChanged, this, [this](const QString &caption) {
            entries << textEntry(caption);
        });
        for (TScrollBar *slider : {ui.ScrollBar1, ui.ScrollBar2, ui.ScrollBar3})
            connect(slider, &QScrollBar::valueChanged, this, [this] { ++refreshes; });
    }

    QStringList entries;
    int refreshes = 0;
};

// Counts the paints a widget really receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Where the style draws one part of a scroll bar (thumb, arrow buttons, track), as it stands now.
inline QRect scrollBarPartRect(const QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}
