// The copied code as the clipboard's one CF_TEXT item.
#include "clipboard.h"

#include "failure.h"

#include <cstring>

namespace Huevane {

namespace {

class OpenClipboardScope
{
public:
    explicit OpenClipboardScope(HWND owner)
    {
        if (!OpenClipboard(owner))
            throw Failure(Messages::cannotOpenClipboard);
    }
    ~OpenClipboardScope() { CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope &) = delete;
    OpenClipboardScope &operator=(const OpenClipboardScope &) = delete;
};

} // namespace

void setClipboardText(HWND owner, const std::string &text)
{
    const OpenClipboardScope open(owner);
    const std::size_t size = text.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
    if (!block)
        throw Failure(Messages::outOfMemory);
    void *bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        throw Failure(Messages::outOfMemory);
    }
    std::memcpy(bytes, text.c_str(), size);
    GlobalUnlock(block);
    EmptyClipboard();
    // Once taken the block is the system's. A refusal is not reported (the clipboard is left
    // empty); the block is then still ours to free.
    if (!SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
}

} // namespace Huevane
