#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace Huevane {

inline constexpr wchar_t applicationTitle[] = L"Huevane";

// A failure the user is told about: it leaves the handler it arose in, the default report shows
// its message, and the program goes on.
class Failure : public std::exception
{
public:
    explicit Failure(std::wstring message)
        : m_message(std::move(message))
    {}
    const std::wstring &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return "Huevane failure"; }

private:
    std::wstring m_message;
};

// The silent kind: the handler stops and nobody is told.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// The message as the report shows it: a full stop is appended when the last character lies
// above '.', so one ending in a letter, a digit or a Japanese character gains one and one ending
// in punctuation up to '.', a space or a control character does not.
std::wstring reportText(const std::wstring &message);

// The one way a failure is shown: a modal box captioned "Huevane" with the error icon and one OK
// button, owned by the active window so that the program takes no input while it is open.
void showDefaultReport(const std::wstring &message);

// Call from inside a catch block: shows the exception in flight, or drops an Abort. Never throws.
void reportCurrentException() noexcept;

// Every handler and tick runs under this: no exception may unwind through a window procedure.
template<typename Function> void guarded(Function &&function) noexcept
{
    try {
        function();
    } catch (...) {
        reportCurrentException();
    }
}

} // namespace Huevane
