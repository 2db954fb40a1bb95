// The shared X connection: opened on first use, its events handed out from the event loop.
#include "x11link.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Desktop {

X11Link::X11Link(QObject *parent)
    : QObject(parent)
{}

X11Link::~X11Link()
{
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_connection_t *X11Link::connection()
{
    if (m_tried)
        return m_connection;
    m_tried = true;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    m_connection = connection;
    m_screen = screens.data;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Link::dispatch);
    return m_connection;
}

bool X11Link::isXwayland()
{
    xcb_connection_t *connection = this->connection();
    if (!connection)
        return false;
    static constexpr char name[] = "XWAYLAND";
    xcb_query_extension_reply_t *answer = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, std::strlen(name), name), nullptr);
    const bool present = answer && answer->present;
    std::free(answer);
    dispatchSoon();
    return present;
}

int X11Link::listen(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void X11Link::unlisten(int id) { m_listeners.erase(id); }

void X11Link::dispatchSoon()
{
    if (m_dispatchQueued)
        return;
    m_dispatchQueued = true;
    QTimer::singleShot(0, this, &X11Link::dispatch);
}

void X11Link::dispatch()
{
    m_dispatchQueued = false;
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // A listener may end its own listening, or another's, while it handles the event.
        std::vector<int> ids;
        for (const auto &entry : m_listeners)
            ids.push_back(entry.first);
        for (int id : ids) {
            const auto found = m_listeners.find(id);
            if (found != m_listeners.end()) {
                const Listener listener = found->second;
                listener(*event);
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        // The server went away: nothing more will come, and the socket would wake us for ever.
        m_notifier->setEnabled(false);
    }
}

} // namespace Desktop
