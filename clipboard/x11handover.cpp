#include "x11handover.h"

#include "eventwait.h"
#include "keeperprocess.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#if defined(HUEVANE_HAVE_XCB)
#include "xcbsupport.h"

#include <QtGui/qguiapplication_platform.h>
#endif

namespace X11Clipboard {

#if defined(HUEVANE_HAVE_XCB)

namespace {

// A working peer answers within milliseconds. The bounds leave room for a loaded machine and
// still keep the worst case, a mute manager followed by a keeper that hangs, near 1.5 s.
constexpr int qtAnswerMs = 500;
constexpr int managerAnswerMs = 400;
constexpr int keeperMs = 1000;
constexpr int qtForgetsMs = 300;
// The keeper's exit status when a newer owner held the clipboard before it could take it.
constexpr int keeperSuperseded = 2;

using Xcb::internAtom;
using Xcb::reply;
using Xcb::selectionOwner;

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window Qt serves the clipboard from, once the server has named it as the owner. Qt makes
// it once per connection, so it stays the same.
xcb_window_t g_qtOwner = XCB_NONE;

// Resource ids of a connection share its base: whether the window is one of Qt's.
bool createdByQt(xcb_window_t window)
{
    xcb_connection_t *qt = qtConnection();
    if (!qt || window == XCB_NONE)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(qt);
    if ((window & ~setup->resource_id_mask) != setup->resource_id_base)
        return false;
    g_qtOwner = window;
    return true;
}

// A connection of our own for the hand-over. Its replies and events never pass through Qt's
// queue, so we can wait for a peer's answer while Qt goes on serving our text to that peer.
class Link
{
public:
    Link()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_window = Xcb::createHiddenWindow(m_connection);
        if (m_window == XCB_NONE)
            return;
        clipboard = internAtom(m_connection, "CLIPBOARD");
        manager = internAtom(m_connection, "CLIPBOARD_MANAGER");
        saveTargets = internAtom(m_connection, "SAVE_TARGETS");
        timestamp = internAtom(m_connection, "TIMESTAMP");
        m_property = internAtom(m_connection, "_HUEVANE_HANDOVER");
        m_clock = internAtom(m_connection, "_HUEVANE_CLOCK");
        m_ok = clipboard && manager && saveTargets && timestamp && m_property && m_clock;
    }

    ~Link() { xcb_disconnect(m_connection); }

    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    bool ok() const { return m_ok && !xcb_connection_has_error(m_connection); }

    xcb_window_t owner(xcb_atom_t selection) { return selectionOwner(m_connection, selection); }

    enum class Answer { Given, Refused, Silent };

    // Asks the owner of `selection` to convert it to `target`; on Given, value holds what it
    // put into our property.
    Answer convert(xcb_atom_t selection,
                   xcb_atom_t target,
                   xcb_timestamp_t time,
                   int ms,
                   QByteArray *value = nullptr)
    {
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_convert_selection(m_connection, m_window, selection, target, m_property, time);
        xcb_flush(m_connection);
        xcb_atom_t property = XCB_NONE;
        const bool answered = waitForEvent(
            [&](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
                if (notify->requestor != m_window || notify->selection != selection
                    || notify->target != target)
                    return false;
                property = notify->property;
                return true;
            },
            ms);
        if (!answered)
            return Answer::Silent;
        if (property == XCB_NONE)
            return Answer::Refused;
        if (value) {
            auto got = reply(xcb_get_property_reply(
                m_connection,
                xcb_get_property(
                    m_connection, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr));
            if (!got)
                return Answer::Refused;
            *value = QByteArray(static_cast<const char *>(xcb_get_property_value(got.get())),
                                xcb_get_property_value_length(got.get()));
        }
        return Answer::Given;
    }

    // Takes the clipboard for our own window, dated `time`; true when the server agreed.
    bool take(xcb_timestamp_t time)
    {
        xcb_set_selection_owner(m_connection, m_window, clipboard, time);
        return owner(clipboard) == m_window;
    }

    // The server's time now, as a change to our own window's property reports it. The
    // property is one nobody else writes: appending to one of another type is an error, and
    // then no change is reported.
    xcb_timestamp_t now()
    {
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_APPEND,
                            m_window,
                            m_clock,
                            XCB_ATOM_INTEGER,
                            32,
                            0,
                            nullptr);
        xcb_flush(m_connection);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        waitForEvent(
            [&](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                if (notify->atom != m_clock)
                    return false;
                time = notify->time;
                return true;
            },
            qtAnswerMs);
        return time;
    }

    // Tells Qt's window, as the server would, that it no longer owns the clipboard. Qt takes a
    // loss dated no later than its own acquisition for a stale event and keeps believing it
    // owns the clipboard; our keeper takes it over with exactly that date.
    void tellQtItLost(xcb_window_t qtWindow, xcb_timestamp_t time)
    {
        xcb_selection_clear_event_t event{};
        event.response_type = XCB_SELECTION_CLEAR;
        event.time = time;
        event.owner = qtWindow;
        event.selection = clipboard;
        xcb_send_event(m_connection,
                       0,
                       qtWindow,
                       XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t manager = XCB_NONE;
    xcb_atom_t saveTargets = XCB_NONE;
    xcb_atom_t timestamp = XCB_NONE;

private:
    bool waitForEvent(const std::function<bool(const xcb_generic_event_t *)> &match, int ms)
    {
        bool found = false;
        auto drain = [&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                found = found || match(event);
                std::free(event);
            }
            return found || xcb_connection_has_error(m_connection);
        };
        processEventsUntil(drain, ms, xcb_get_file_descriptor(m_connection));
        return found;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_clock = XCB_NONE;
    bool m_ok = false;
};

bool qtBelievesItOwns()
{
    return QGuiApplication::clipboard() && QGuiApplication::clipboard()->ownsClipboard();
}

// Brings Qt's cached ownership in line with the server, so that Qt's own hand-over as its
// clipboard goes does not wait for a manager on behalf of a text that is no longer ours.
void letQtForget(Link &link)
{
    if (!qtBelievesItOwns())
        return;
    const xcb_window_t owner = link.owner(link.clipboard);
    if (owner == XCB_NONE || createdByQt(owner))
        return;
    if (g_qtOwner != XCB_NONE)
        link.tellQtItLost(g_qtOwner, link.now());
    processEventsUntil([] { return !qtBelievesItOwns(); }, qtForgetsMs);
}

Outcome lost(Link &link, xcb_timestamp_t time, const QString &reason)
{
    // We keep nothing, yet Qt would still offer the text to a manager as it goes and wait for
    // an answer; take the clipboard from Qt, dated so as not to overrule a newer copy.
    if (createdByQt(link.owner(link.clipboard)) && time != XCB_CURRENT_TIME && link.take(time))
        letQtForget(link);
    return {Outcome::Lost, reason};
}

} // namespace

std::optional<bool> ownedByUs()
{
    xcb_connection_t *qt = qtConnection();
    if (!qt)
        return std::nullopt;
    static const xcb_atom_t clipboard = internAtom(qt, "CLIPBOARD");
    return createdByQt(selectionOwner(qt, clipboard));
}

Outcome keepAfterExit(const QString &text, const QString &keeperProgram)
{
    Link link;
    if (!qtConnection() || !link.ok())
        return {Outcome::Lost, QStringLiteral("the X server cannot be reached")};

    const xcb_window_t qtWindow = link.owner(link.clipboard);
    if (!createdByQt(qtWindow)) {
        letQtForget(link);
        return {Outcome::Superseded, {}};
    }

    // The date on which Qt took the clipboard: every hand-over below carries it, so the server
    // turns it down should another program copy meanwhile.
    QByteArray stamp;
    const Link::Answer told
        = link.convert(link.clipboard, link.timestamp, XCB_CURRENT_TIME, qtAnswerMs, &stamp);
    if (link.owner(link.clipboard) != qtWindow) {
        letQtForget(link);
        return {Outcome::Superseded, {}};
    }
    if (told != Link::Answer::Given || stamp.size() != sizeof(xcb_timestamp_t))
        return lost(link, XCB_CURRENT_TIME, QStringLiteral("the clipboard's date is unknown"));
    xcb_timestamp_t time;
    std::memcpy(&time, stamp.constData(), sizeof time);

    if (link.owner(link.manager) != XCB_NONE) {
        const Link::Answer saved
            = link.convert(link.manager, link.saveTargets, time, managerAnswerMs);
        if (saved == Link::Answer::Given) {
            letQtForget(link);
            return {Outcome::Kept, {}};
        }
        // The manager turned the text down or did not answer in time: the keeper takes over.
    }

    if (keeperProgram.isEmpty())
        return lost(link, time, QStringLiteral("huevane-keeper is not installed"));
    const KeeperRun run
        = runClipboardKeeper({keeperProgram, QString::number(time)}, text, keeperMs);
    const xcb_window_t owner = link.owner(link.clipboard);
    const bool ended = run.failure.isEmpty();
    if (!createdByQt(owner)) {
        // Whoever holds the clipboard now took it after us: the keeper, or a newer copy that
        // the keeper rightly gave way to.
        if (ended && run.exitCode == keeperSuperseded) {
            letQtForget(link);
            return {Outcome::Superseded, {}};
        }
        if (owner != XCB_NONE) {
            letQtForget(link);
            return {ended && run.exitCode == 0 ? Outcome::Kept : Outcome::Superseded, {}};
        }
    }
    QString reason = run.failure;
    if (reason.isEmpty() && run.exitCode == 0)
        reason = QStringLiteral("huevane-keeper did not take the clipboard");
    else if (reason.isEmpty())
        reason = QStringLiteral("huevane-keeper failed (exit status %1)").arg(run.exitCode);
    return lost(link, time, reason);
}

#else

std::optional<bool> ownedByUs() { return std::nullopt; }

Outcome keepAfterExit(const QString &, const QString &)
{
    return {Outcome::Lost, QStringLiteral("this build has no X11 support")};
}

#endif

} // namespace X11Clipboard
