#pragma once

#include "errors.h"

#include <exception>

namespace Huevane {

// Call from inside a catch block: shows the exception in flight by the default report, or drops
// it when it is an Abort. Never throws.
void reportCurrentException() noexcept;

namespace detail {
// True when no other handler is running: this one is the outermost.
bool enterHandler() noexcept;
// Ends a handler that enterHandler() began, with the failure it ended on, if any.
void leaveHandler(bool outermost, std::exception_ptr failure) noexcept;
} // namespace detail

// Every handler runs under this, so that no exception unwinds through Qt's event machinery.
// Only the outermost handler reports: a handler that runs inside another (the refresh that a
// swatch's or a tick's setting of a slider runs) keeps its failure for the outer one, which
// passOnPendingFailure() ends right after that setting. One failure, one report, and the rest of
// the outer handler is skipped, as it is for a failure of its own.
template<typename Function> void guarded(Function &&function) noexcept
{
    const bool outermost = detail::enterHandler();
    try {
        function();
    } catch (...) {
        detail::leaveHandler(outermost, std::current_exception());
        return;
    }
    detail::leaveHandler(outermost, nullptr);
}

// Call where our code has just run a handler through Qt (setting a slider runs its change
// handler): rethrows the failure that handler kept, so that the handler around us ends here.
void passOnPendingFailure();

} // namespace Huevane
