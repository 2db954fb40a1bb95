// The shared X connection: opened on first use, its events handed out from the event loop.
#include "x11link.h"

#ifdef HUEVANE_HAVE_XCB_RANDR
#include <dlfcn.h>
#include <xcb/randr.h>
#endif

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <optional>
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

namespace {

bool hasExtension(xcb_connection_t *connection, const char *name)
{
    xcb_query_extension_reply_t *answer = xcb_query_extension_reply(
        connection,
        xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const bool present = answer && answer->present;
    std::free(answer);
    return present;
}

#ifdef HUEVANE_HAVE_XCB_RANDR
// RandR's client library, taken from the process when asked and never linked: Qt's X platform
// has loaded it by then, and linking it would add to every start for a question asked on a
// pick alone.
struct RandrCalls
{
    decltype(&xcb_randr_get_screen_resources_current) resources = nullptr;
    decltype(&xcb_randr_get_screen_resources_current_reply) resourcesReply = nullptr;
    decltype(&xcb_randr_get_screen_resources_current_outputs) outputs = nullptr;
    decltype(&xcb_randr_get_screen_resources_current_outputs_length) outputCount = nullptr;
    decltype(&xcb_randr_get_output_info) outputInfo = nullptr;
    decltype(&xcb_randr_get_output_info_reply) outputInfoReply = nullptr;
    decltype(&xcb_randr_get_output_info_name) name = nullptr;
    decltype(&xcb_randr_get_output_info_name_length) nameLength = nullptr;
};

template<typename Call> bool lookUp(void *library, const char *symbol, Call &call)
{
    call = reinterpret_cast<Call>(dlsym(library, symbol));
    return call != nullptr;
}

std::optional<RandrCalls> randrCalls()
{
    void *library = dlopen("libxcb-randr.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    RandrCalls calls;
    const bool all
        = lookUp(library, "xcb_randr_get_screen_resources_current", calls.resources)
          && lookUp(library, "xcb_randr_get_screen_resources_current_reply", calls.resourcesReply)
          && lookUp(library, "xcb_randr_get_screen_resources_current_outputs", calls.outputs)
          && lookUp(
              library, "xcb_randr_get_screen_resources_current_outputs_length", calls.outputCount)
          && lookUp(library, "xcb_randr_get_output_info", calls.outputInfo)
          && lookUp(library, "xcb_randr_get_output_info_reply", calls.outputInfoReply)
          && lookUp(library, "xcb_randr_get_output_info_name", calls.name)
          && lookUp(library, "xcb_randr_get_output_info_name_length", calls.nameLength);
    if (!all)
        return std::nullopt;
    return calls;
}
#endif

// Xwayland names every RandR output XWAYLAND followed by a number.
bool hasXwaylandOutput(xcb_connection_t *connection, xcb_window_t root)
{
#ifdef HUEVANE_HAVE_XCB_RANDR
    const auto randr = randrCalls();
    if (!randr || !hasExtension(connection, "RANDR"))
        return false;
    xcb_randr_get_screen_resources_current_reply_t *resources
        = randr->resourcesReply(connection, randr->resources(connection, root), nullptr);
    if (!resources)
        return false;
    bool found = false;
    if (randr->outputCount(resources) > 0) {
        const xcb_randr_output_t output = randr->outputs(resources)[0];
        xcb_randr_get_output_info_reply_t *info = randr->outputInfoReply(
            connection,
            randr->outputInfo(connection, output, resources->config_timestamp),
            nullptr);
        if (info) {
            static constexpr char prefix[] = "XWAYLAND";
            const int length = randr->nameLength(info);
            found = length >= int(sizeof prefix - 1)
                    && std::memcmp(randr->name(info), prefix, sizeof prefix - 1) == 0;
            std::free(info);
        }
    }
    std::free(resources);
    return found;
#else
    (void)connection;
    (void)root;
    return false;
#endif
}

} // namespace

bool X11Link::isXwayland()
{
    xcb_connection_t *connection = this->connection();
    if (!connection)
        return false;
    if (!m_knowsXwayland) {
        m_isXwayland
            = hasExtension(connection, "XWAYLAND") || hasXwaylandOutput(connection, m_screen->root);
        m_knowsXwayland = true;
        dispatchSoon();
    }
    return m_isXwayland;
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
