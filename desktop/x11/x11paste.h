// The clipboard's text read from the X server without blocking the event loop, and bounded.
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace Desktop {

class X11Link;

// Qt's own clipboard waits for an owner's answer on the GUI thread, for seconds when the owner
// never answers; this one asks on the shared connection and lets the event loop run meanwhile.
class X11ClipboardRead : public QObject
{
public:
    using Done = std::function<void(std::optional<std::string>)>;

    explicit X11ClipboardRead(X11Link &link, QObject *parent = nullptr);
    ~X11ClipboardRead() override;

    // Asks the clipboard's owner for its text and returns at once; `done` runs once, from the
    // event loop, with the text, or with nothing when there is none to have: no server, no
    // owner, no text, a refusal, a text of more than `longest` bytes (unread), or no answer
    // within `boundMs`. A read still under way is dropped unanswered: the newer paste counts.
    void start(std::size_t longest, int boundMs, Done done);
    bool busy() const { return static_cast<bool>(m_done); }

private:
    bool prepare();
    void ask(xcb_atom_t target);
    void onEvent(const xcb_generic_event_t &event);
    void takeProperty();
    void finish(std::optional<std::string> text);
    void finishLater(std::optional<std::string> text);
    void dropWindow();

    X11Link &m_link;
    int m_listener = 0;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_atom_t m_target = XCB_NONE;
    std::size_t m_longest = 0;
    QTimer m_bound;
    Done m_done;
};

} // namespace Desktop
