// The failure rule: nested handlers, the texts of failures without a message, the full stop.
#include "reporting.h"

#include <new>
#include <utility>

namespace Huevane {

namespace {

// Handlers run on the GUI thread only.
int g_handlerDepth = 0;
std::exception_ptr g_pendingFailure;

} // namespace

std::string reportText(std::string_view message)
{
    // Every byte of a UTF-8 character beyond ASCII lies above 0x7F, so the last byte is above
    // '.' exactly when the last character's code point is.
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.')
        return std::string(message);
    return std::string(message) + '.';
}

void reportCurrentException(Reporter &reporter) noexcept
{
    try {
        // A press or drag in progress must not go on behind the report.
        reporter.endPressInProgress();
        std::string message;
        try {
            throw;
        } catch (const Abort &) {
            return;
        } catch (const Failure &failure) {
            message = failure.message();
        } catch (const std::bad_alloc &) {
            message = Messages::outOfMemory;
        } catch (const std::exception &exception) {
            message = reporter.fromSystemText(exception.what());
        } catch (...) {
            message = Messages::unexpectedFailure;
        }
        reporter.show(reportText(message));
    } catch (...) {
        // The report itself failed; there is nobody left to tell.
    }
}

namespace detail {

bool enterHandler() noexcept { return g_handlerDepth++ == 0; }

void leaveHandler(bool outermost, std::exception_ptr failure, Reporter &reporter) noexcept
{
    --g_handlerDepth;
    if (!outermost) {
        // The first failure is the one that ended the work; a later one is its consequence.
        if (failure && !g_pendingFailure)
            g_pendingFailure = std::move(failure);
        return;
    }
    // A failure kept by an inner handler that nobody passed on still gets its report, once.
    std::exception_ptr pending = std::exchange(g_pendingFailure, nullptr);
    if (!failure)
        failure = std::move(pending);
    if (!failure)
        return;
    // No handler is running any more: whatever the report's own loop dispatches (a tick, a
    // repaint) is an outermost handler again, with a report of its own.
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        reportCurrentException(reporter);
    }
}

} // namespace detail

void passOnPendingFailure()
{
    if (g_pendingFailure)
        std::rethrow_exception(std::exchange(g_pendingFailure, nullptr));
}

} // namespace Huevane
