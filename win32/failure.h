#pragma once

#include "errors.h"

#include <windows.h>

#include <string>

namespace Huevane {

inline constexpr wchar_t applicationTitle[] = L"Huevane";

// The message as the report shows it: a full stop is appended when the last character lies
// above '.', so one ending in a letter, a digit or a Japanese character gains one and one ending
// in punctuation up to '.', a space or a control character does not.
std::wstring reportText(const std::wstring &message);

// The one way a failure is shown: a modal box captioned "Huevane" with the error icon and one OK
// button, owned by the active window so that the program takes no input while it is open.
void showDefaultReport(const std::wstring &message);

// A UTF-8 text (a Failure's message) as the platform's UTF-16.
std::wstring fromUtf8(const std::string &text);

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
