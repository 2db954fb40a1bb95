// Text brought in from outside the program: the clipboard's, and text dropped on the window.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace Huevane {

// What a read of the clipboard found.
struct ClipboardText
{
    bool opened = false; // false: another program held the clipboard open
    std::string text;    // UTF-8; cut off just past the longest text a code can be
};

// The clipboard's text, read on a thread of its own. A format the owner renders only when asked
// is rendered by a message sent to it, which neither Windows nor Wine bounds (Wine sends
// WM_RENDERFORMAT with a plain SendMessage), so an owner that never answers would hang the
// window: here it holds up only that thread, and the window gives up on it.
class ClipboardRead
{
public:
    ClipboardRead() = default;
    ~ClipboardRead();
    ClipboardRead(const ClipboardRead &) = delete;
    ClipboardRead &operator=(const ClipboardRead &) = delete;

    // Starts a read whose answer is posted to `window` as `message`. False when the last read
    // still waits on the clipboard's owner (it holds the clipboard open meanwhile). Throws
    // Failure when the system gives no thread.
    bool start(HWND window, UINT message);
    // Gives up on the read under way: its answer, when it comes, is dropped.
    void giveUp() { ++m_current; }
    // The answer that `message` carried, taken over; nothing when it was given up.
    std::optional<ClipboardText> answerOf(WPARAM wParam, LPARAM lParam) const;

private:
    HANDLE m_thread = nullptr;
    WPARAM m_current = 0; // the read whose answer is awaited
};

// Text dropped on a window, through OLE's drag and drop. ole32 is loaded by attach(), which the
// form calls only after its first paint: the program imports it nowhere, and a start that
// never meets a drop pays nothing for it.
class DropTarget
{
public:
    DropTarget() = default;
    ~DropTarget() { detach(); }
    DropTarget(const DropTarget &) = delete;
    DropTarget &operator=(const DropTarget &) = delete;

    // Makes `window` take drops of text; each drop's text (UTF-8, cut off as the clipboard's
    // is) is posted to it as `message`, taken over with textOf(). False when OLE is not to be
    // had; the window then takes no drops.
    bool attach(HWND window, UINT message);
    // Stops taking drops and lets OLE go; before the window is destroyed.
    void detach() noexcept;
    static std::string textOf(LPARAM lParam);

private:
    struct Ole;
    class Target;
    HWND m_window = nullptr;
    Target *m_target = nullptr;
    bool m_started = false;
};

} // namespace Huevane
