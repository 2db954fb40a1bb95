// Where a message came from: what only the system sends is never taken from the queue, and what
// a sent message points at is copied out safely before it is believed.
#pragma once

#include <windows.h>

#include <cstddef>

namespace Huevane {

// While it lives, the messages of this thread's queue that only the system sends, and sends
// (WM_DPICHANGED, WM_GETOBJECT, and those whose parameters point at a structure), arrive as
// WM_NULL: any process may post to our windows, and a posted pointer is never ours to follow.
// Modal loops (a moved window, a dragged thumb, a report) take from the same queue, so this
// holds there too.
class PostedFilter
{
public:
    PostedFilter();
    ~PostedFilter();
    PostedFilter(const PostedFilter &) = delete;
    PostedFilter &operator=(const PostedFilter &) = delete;

private:
    HHOOK m_hook = nullptr;
};

// True when the message may not be taken from the queue (the filter's list).
bool onlySent(UINT message);

// Copies `size` bytes from `address` in this process, false where any of them cannot be read: a
// message sent by another process carries a number, which may point anywhere.
bool copyFrom(LPARAM address, void *into, std::size_t size);

} // namespace Huevane
