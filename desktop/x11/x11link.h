// A connection of our own to the X server the window is on, opened on first use and watched by
// the event loop; the clipboard read and the pick share it.
#pragma once

#include <xcb/xcb.h>

#include <QObject>

#include <functional>
#include <map>

class QSocketNotifier;

namespace Desktop {

class X11Link : public QObject
{
public:
    explicit X11Link(QObject *parent = nullptr);
    ~X11Link() override;

    // Connects on the first call (never before: the first paint must not wait for it); null when
    // no X server could be reached, then and on every later call.
    xcb_connection_t *connection();
    // The screen Qt's window is on (the display's default); null without a connection.
    xcb_screen_t *screen() const { return m_screen; }

    // Whether the server is a Wayland compositor's Xwayland, whose root window shows X windows
    // only. False without a connection.
    bool isXwayland();

    // Every event read from the connection goes to each listener, in order of arrival.
    using Listener = std::function<void(const xcb_generic_event_t &)>;
    int listen(Listener listener);
    void unlisten(int id);

    // A blocking reply may have read events along with it, which the socket will not announce
    // again: call after one, and they are handed out from the event loop.
    void dispatchSoon();

private:
    void dispatch();

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    bool m_tried = false;
    bool m_knowsXwayland = false;
    bool m_isXwayland = false;
    QSocketNotifier *m_notifier = nullptr;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
    bool m_dispatchQueued = false;
};

} // namespace Desktop
