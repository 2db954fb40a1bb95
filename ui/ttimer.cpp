// The timer behind "Dark" and "Bright": Qt's object timer under the core's switch.
#include "ttimer.h"

#include <QTimerEvent>

TTimer::TTimer(QObject *parent)
    : QObject(parent)
{}

void TTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    emit timer();
}

bool TTimer::startSystemTimer(int milliseconds)
{
    m_timerId = startTimer(milliseconds, Qt::PreciseTimer);
    return m_timerId != 0;
}

void TTimer::stopSystemTimer()
{
    killTimer(m_timerId);
    m_timerId = 0;
}
