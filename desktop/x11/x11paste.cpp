// Reading CLIPBOARD's text as an X client of our own: ConvertSelection, then its notification
// from the event loop, under a bound.
#include "x11paste.h"

#include "x11link.h"

#include <cstdlib>
#include <cstring>

namespace Desktop {

namespace {

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *answer = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = answer ? answer->atom : XCB_NONE;
    std::free(answer);
    return atom;
}

} // namespace

X11ClipboardRead::X11ClipboardRead(X11Link &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        // The owner may still answer; a new window for the next read keeps that answer out.
        dropWindow();
        finish(std::nullopt);
    });
}

X11ClipboardRead::~X11ClipboardRead()
{
    if (m_listener)
        m_link.unlisten(m_listener);
    dropWindow();
}

void X11ClipboardRead::start(std::size_t longest, int boundMs, Done done)
{
    if (busy()) {
        // The owner that has not answered yet is not waited for: its late answer goes to a
        // window that is gone.
        dropWindow();
        m_bound.stop();
    }
    m_done = std::move(done);
    m_longest = longest;
    if (!prepare()) {
        finishLater(std::nullopt);
        return;
    }
    xcb_connection_t *connection = m_link.connection();
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, m_clipboard), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    m_link.dispatchSoon();
    if (!owned) {
        finishLater(std::nullopt);
        return;
    }
    m_bound.start(boundMs);
    ask(m_utf8);
}

bool X11ClipboardRead::prepare()
{
    xcb_connection_t *connection = m_link.connection();
    if (!connection || xcb_connection_has_error(connection))
        return false;
    if (m_clipboard == XCB_NONE) {
        m_clipboard = intern(connection, "CLIPBOARD");
        m_utf8 = intern(connection, "UTF8_STRING");
        m_property = intern(connection, "HUEVANE_PASTE");
        m_incr = intern(connection, "INCR");
        m_link.dispatchSoon();
        if (!m_clipboard || !m_utf8 || !m_property || !m_incr) {
            m_clipboard = XCB_NONE;
            return false;
        }
    }
    if (!m_listener)
        m_listener = m_link.listen([this](const xcb_generic_event_t &event) { onEvent(event); });
    if (m_window == XCB_NONE) {
        m_window = xcb_generate_id(connection);
        xcb_create_window(connection,
                          XCB_COPY_FROM_PARENT,
                          m_window,
                          m_link.screen()->root,
                          0,
                          0,
                          1,
                          1,
                          0,
                          XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT,
                          0,
                          nullptr);
    }
    return true;
}

void X11ClipboardRead::ask(xcb_atom_t target)
{
    xcb_connection_t *connection = m_link.connection();
    m_target = target;
    xcb_convert_selection(connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void X11ClipboardRead::onEvent(const xcb_generic_event_t &event)
{
    if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY || !busy())
        return;
    const auto &notify = reinterpret_cast<const xcb_selection_notify_event_t &>(event);
    if (notify.requestor != m_window || notify.selection != m_clipboard
        || notify.target != m_target)
        return;
    if (notify.property == XCB_NONE) {
        // Owners that predate UTF8_STRING still give STRING; a code is ASCII in either.
        if (m_target == m_utf8)
            ask(XCB_ATOM_STRING);
        else
            finish(std::nullopt);
        return;
    }
    takeProperty();
}

void X11ClipboardRead::takeProperty()
{
    xcb_connection_t *connection = m_link.connection();
    // One byte more than the longest text we take, rounded up to whole 32-bit units: a longer
    // text shows as bytes left over, and is refused without reading the rest.
    const auto units = static_cast<uint32_t>(m_longest / 4 + 1);
    xcb_get_property_reply_t *answer = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
        nullptr);
    m_link.dispatchSoon();
    std::optional<std::string> text;
    // An INCR answer announces a text too long for one request, far beyond any code.
    if (answer && answer->type != m_incr && answer->format == 8 && answer->bytes_after == 0) {
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(answer));
        if (length <= m_longest)
            text.emplace(static_cast<const char *>(xcb_get_property_value(answer)), length);
    }
    const bool incremental = answer && answer->type == m_incr;
    std::free(answer);
    // Deleting an INCR property asks the owner for the first chunk, which we do not want.
    if (!incremental) {
        xcb_delete_property(connection, m_window, m_property);
        xcb_flush(connection);
    } else {
        dropWindow();
    }
    finish(std::move(text));
}

void X11ClipboardRead::finish(std::optional<std::string> text)
{
    m_bound.stop();
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(std::move(text));
}

void X11ClipboardRead::finishLater(std::optional<std::string> text)
{
    Done done = std::move(m_done);
    m_done = nullptr;
    QTimer::singleShot(0, this, [done = std::move(done), text = std::move(text)] {
        if (done)
            done(text);
    });
}

void X11ClipboardRead::dropWindow()
{
    if (m_window == XCB_NONE)
        return;
    if (xcb_connection_t *connection = m_link.connection()) {
        xcb_destroy_window(connection, m_window);
        xcb_flush(connection);
    }
    m_window = XCB_NONE;
}

} // namespace Desktop
