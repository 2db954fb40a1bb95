#pragma once

#include "Unit1.h"

#include <QObject>
#include <QStringList>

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
