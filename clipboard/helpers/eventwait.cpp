// The bounded wait on Qt's event loop at exit.
#include "eventwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace {

// How often the wait looks again at its condition when no event wakes it.
constexpr int pollMs = 5;

} // namespace

bool processEventsUntil(const std::function<bool()> &done, int timeoutMs, int fd)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(pollMs);
    std::unique_ptr<QSocketNotifier> notifier;
    if (fd >= 0)
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                        | QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}
