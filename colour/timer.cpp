// The timer switch over a platform's system timer.
#include "timer.h"

#include "errors.h"
#include "messages.h"

namespace Colour {

TimerSwitch::~TimerSwitch()
{
    if (m_running)
        m_system.stopSystemTimer();
}

bool TimerSwitch::setInterval(int milliseconds)
{
    if (milliseconds <= 0)
        return false;
    m_interval = milliseconds;
    return true;
}

void TimerSwitch::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        if (m_running)
            m_system.stopSystemTimer();
        m_running = false;
        return;
    }
    if (!m_system.startSystemTimer(m_interval))
        throw Huevane::Failure(Huevane::Messages::noTimer);
    m_running = true;
}

} // namespace Colour
