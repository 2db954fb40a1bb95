// The timer switch: a timer run by its enabled flag over whatever system timer a platform has.
#pragma once

namespace Colour {

// What a platform gives a timer: one system timer of its own, started and stopped.
class SystemTimer
{
public:
    // Starts it, ticking every `milliseconds` from now; false when the system gives none.
    virtual bool startSystemTimer(int milliseconds) = 0;
    virtual void stopSystemTimer() = 0;

protected:
    ~SystemTimer() = default;
};

// A timer switched by its enabled flag. Enabling a stopped timer starts a fresh interval, so
// the first tick comes one whole interval later; enabling an enabled one changes nothing, its
// running interval going on. A new interval is the next start's: the running one keeps its
// own, since nothing but the flag starts or stops the timer. Destroying it stops it.
class TimerSwitch
{
public:
    // `system` must outlive the switch: declare the switch after whatever the stop needs.
    explicit TimerSwitch(SystemTimer &system)
        : m_system(system)
    {}
    ~TimerSwitch();
    TimerSwitch(const TimerSwitch &) = delete;
    TimerSwitch &operator=(const TimerSwitch &) = delete;

    bool enabled() const { return m_enabled; }
    // Whether the system timer runs: only while enabled, and never after a refusal.
    bool running() const { return m_running; }
    int interval() const { return m_interval; }
    // False, keeping the interval it had, for one of zero or less: no system timer ticks that
    // fast, and each would round it its own way.
    bool setInterval(int milliseconds);
    // Throws Huevane::Failure when the system refuses a timer; the flag stays set, so the next
    // disable clears it as usual and the enable after that tries again.
    void setEnabled(bool enabled);

private:
    SystemTimer &m_system;
    int m_interval = 1000;
    bool m_enabled = false;
    bool m_running = false;
};

} // namespace Colour
