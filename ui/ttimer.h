// TTimer, the timer that steps "Dark" or "Bright" while its button is held.
#pragma once

#include <QObject>

// A timer switched by its enabled flag. Enabling a stopped timer starts a fresh interval;
// enabling a running one leaves its interval alone (QTimer::start() would restart it).
class TTimer : public QObject
{
    Q_OBJECT

public:
    explicit TTimer(QObject *parent = nullptr);
    ~TTimer() override;

    bool isEnabled() const { return m_enabled; }
    // Throws Huevane::Failure when the system gives no timer; the flag stays set, so the next
    // disable clears it as usual and the enable after that tries again.
    void setEnabled(bool enabled);

    int interval() const { return m_interval; }
    void setInterval(int milliseconds);

    bool isRunning() const { return m_timerId != 0; }

signals:
    void timer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void start();
    void stop();

    bool m_enabled = false;
    int m_interval = 1000;
    int m_timerId = 0;
};
