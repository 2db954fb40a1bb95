#pragma once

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
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    trace(prefix + utf8);
}

} // namespace Huevane
