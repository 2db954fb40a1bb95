// Putting the code on the clipboard.
#pragma once

#include <windows.h>

#include <string>

namespace Huevane {

// Replaces the whole clipboard with one CF_TEXT item: the text and its terminating zero in a
// movable global block that the system owns once handed over, so that it stays pasteable after
// the program has ended. Opened for `owner`, and closed again on every path; never waits and
// never retries. Throws Failure when the clipboard is held open by another program or no block
// can be had, leaving the clipboard as it was.
void setClipboardText(HWND owner, const std::string &text);

} // namespace Huevane
