// The failure rule as this front-end uses it, and its text conversion.
#pragma once

// The rule is the core's; this front-end's defaultReporter() (failure.cpp) releases the mouse
// capture and shows the system's message box.
#include "reporting.h"

#include <string>

namespace Huevane {

// A UTF-8 text as the platform's UTF-16, and back.
std::wstring fromUtf8(const std::string &text);
std::string toUtf8(const std::wstring &text);

} // namespace Huevane
