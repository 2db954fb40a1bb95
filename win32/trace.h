// The lines the program tells a listening debugger, which the tests wait on.
#pragma once

#include "failure.h"

#include <windows.h>

#include <string>

namespace Huevane {

// One line for a debugger listening to the process (DebugView, or Wine's debugstr channel in
// the tests): what the window did, so that a test can wait for an event instead of sleeping.
// Costs next to nothing while no debugger listens.
inline void trace(const std::string &line)
{
    OutputDebugStringA(("huevane: " + line + "\n").c_str());
}

inline void trace(const std::string &prefix, const std::wstring &text)
{
    trace(prefix + toUtf8(text));
}

} // namespace Huevane
