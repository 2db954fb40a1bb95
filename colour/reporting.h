// How a handler's failure reaches the user: one report per failure, in words of our own.
#pragma once

#include "errors.h"
#include "messages.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Huevane {

// The caption of every report, and the name the taskbar shows.
inline constexpr char applicationTitle[] = "Huevane";

// The message as the report shows it (UTF-8): a full stop is appended when the last character's
// code point lies above '.', so a sentence ending in a letter, digit or Japanese character gains
// one and one ending in punctuation up to '.', a space or a control character does not.
std::string reportText(std::string_view message);

// What a report needs of the platform.
class Reporter
{
public:
    // Ends a press or drag that the platform still delivers to a control (a grab, a capture):
    // the box blocks the window, so the real release would never reach it.
    virtual void endPressInProgress() = 0;
    // A foreign exception's what(), in the system's 8-bit encoding, as UTF-8.
    virtual std::string fromSystemText(const char *text) = 0;
    // The modal box, captioned applicationTitle, with the error icon and one OK button, showing
    // `text` as it stands; returns once the user has dismissed it.
    virtual void show(const std::string &text) = 0;

protected:
    ~Reporter() = default;
};

// Call from inside a catch block: shows the exception in flight, or drops it when it is an
// Abort. Never throws.
void reportCurrentException(Reporter &reporter) noexcept;

namespace detail {
// True when no other handler is running: this one is the outermost.
bool enterHandler() noexcept;
// Ends a handler that enterHandler() began, with the failure it ended on, if any.
void leaveHandler(bool outermost, std::exception_ptr failure, Reporter &reporter) noexcept;
} // namespace detail

// Every handler runs under this, so that no exception unwinds through the toolkit. Only the
// outermost handler reports: a handler that runs inside another (the refresh that a swatch's or
// a tick's setting of a slider runs) keeps its failure for the outer one, which
// passOnPendingFailure() ends right after that setting. One failure, one report, and the rest
// of the outer handler is skipped, as it is for a failure of its own.
template<typename Function> void guarded(Reporter &reporter, Function &&function) noexcept
{
    const bool outermost = detail::enterHandler();
    try {
        function();
    } catch (...) {
        detail::leaveHandler(outermost, std::current_exception(), reporter);
        return;
    }
    detail::leaveHandler(outermost, nullptr, reporter);
}

// The report of the front-end that is built: each front-end defines it once (a test, its own).
Reporter &defaultReporter();

// The same, by the front-end's report.
inline void reportCurrentException() noexcept { reportCurrentException(defaultReporter()); }
template<typename Function> void guarded(Function &&function) noexcept
{
    guarded(defaultReporter(), std::forward<Function>(function));
}

// Call where our code has just run a handler through the toolkit (setting a slider runs its
// change handler): rethrows the failure that handler kept, so that the handler around us ends
// here.
void passOnPendingFailure();

} // namespace Huevane
