// The timer behind "Dark" and "Bright", switched by its enabled flag.
#include "ttimer.h"

#include "failure.h"

#include <QTimerEvent>

TTimer::TTimer(QObject *parent)
    : QObject(parent)
{}

TTimer::~TTimer() { stop(); }

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        start();
    else
        stop();
}

void TTimer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    if (m_enabled) {
        stop();
        start();
    }
}

void TTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    emit timer();
}

void TTimer::start()
{
    if (m_interval <= 0)
        return;
    m_timerId = startTimer(m_interval, Qt::PreciseTimer);
    if (m_timerId == 0)
        throw Huevane::Failure(Huevane::Messages::noTimer);
}

void TTimer::stop()
{
    if (m_timerId == 0)
        return;
    killTimer(m_timerId);
    m_timerId = 0;
}
