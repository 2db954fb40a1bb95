// TTimer, the timer that steps "Dark" or "Bright" while its button is held.
#pragma once

#include "timer.h"

#include <QObject>

// The core's timer switch over one of Qt's object timers.
class TTimer : public QObject, private Colour::SystemTimer
{
    Q_OBJECT

public:
    explicit TTimer(QObject *parent = nullptr);

    bool isEnabled() const { return m_switch.enabled(); }
    // Throws Huevane::Failure when Qt gives no timer (see Colour::TimerSwitch).
    void setEnabled(bool enabled) { m_switch.setEnabled(enabled); }

    int interval() const { return m_switch.interval(); }
    bool setInterval(int milliseconds) { return m_switch.setInterval(milliseconds); }

    bool isRunning() const { return m_switch.running(); }

signals:
    void timer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool startSystemTimer(int milliseconds) override;
    void stopSystemTimer() override;

    int m_timerId = 0;
    Colour::TimerSwitch m_switch{*this};
};
