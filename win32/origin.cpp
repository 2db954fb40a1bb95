// The filter of posted messages that only the system sends, and the safe copy of what a sent one
// points at.
#include "origin.h"

#include "trace.h"

#include <cstdio>

namespace Huevane {

namespace {

LRESULT CALLBACK filterQueued(int code, WPARAM removal, LPARAM lParam)
{
    if (code == HC_ACTION) {
        auto *queued = reinterpret_cast<MSG *>(lParam);
        if (onlySent(queued->message)) {
            // Traced once, when it leaves the queue; a peek that leaves it there sees WM_NULL too.
            if (removal == PM_REMOVE) {
                char line[48];
                std::snprintf(line, sizeof line, "posted message 0x%04X refused", queued->message);
                try {
                    trace(line);
                } catch (...) {
                    // A trace short of memory is no reason to let the message through.
                }
            }
            queued->message = WM_NULL;
            queued->wParam = 0;
            queued->lParam = 0;
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

} // namespace

// Without the hook (the system refused it) the window procedures still copy what they read
// safely; only a sound-looking posted rectangle would then be believed.
PostedFilter::PostedFilter()
    : m_hook(SetWindowsHookExW(WH_GETMESSAGE, filterQueued, nullptr, GetCurrentThreadId()))
{}

PostedFilter::~PostedFilter()
{
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
}

bool onlySent(UINT message)
{
    switch (message) {
    // Its rectangle is a pointer; the system sends it.
    case WM_DPICHANGED:
    // A posted request's answer reaches no reader, and what it marshals waits for one for ever:
    // each held one of the desktop's global atoms, and some 16,000 left no program's own tree
    // to any reader.
    case WM_GETOBJECT:
    // Pointers the window procedures follow; the system already refuses to post these, and
    // this keeps it so whatever the system.
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_GETMINMAXINFO:
        return true;
    default:
        return false;
    }
}

bool copyFrom(LPARAM address, void *into, std::size_t size)
{
    SIZE_T copied = 0;
    // Unlike a plain read, this fails where the memory is not there instead of faulting.
    return address != 0
           && ReadProcessMemory(
               GetCurrentProcess(), reinterpret_cast<const void *>(address), into, size, &copied)
           && copied == size;
}

} // namespace Huevane
