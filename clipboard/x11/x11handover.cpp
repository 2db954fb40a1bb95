// The X11 hand-over at exit, to the clipboard manager or our keeper, over xcb.
#include "x11handover.h"

#include "eventwait.h"
#include "keepercontract.h"
#include "keeperprocess.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(HUEVANE_HAVE_XCB)
#include "xcbsupport.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/socket.h>
#endif

namespace X11Clipboard {

#if defined(HUEVANE_HAVE_XCB)

namespace {

// A working peer answers within milliseconds. The bounds leave room for a loaded machine and
// still keep the worst case, a mute manager followed by a keeper that hangs, near 1.5 s.
constexpr int qtAnswerMs = 500;
constexpr int managerAnswerMs = 400;
// A manager that means to save asks us for the clipboard's targets at once; one that has not
// asked for anything by then is not going to save.
constexpr int managerFirstMoveMs = 150;
constexpr int readBackMs = 300;
constexpr int keeperMs = 1000;
constexpr int qtForgetsMs = 300;
// The server itself answers within a millisecond; one that has not answered by then is stopped
// or grabbed by another client, and may stay so for ever.
constexpr int serverAnswerMs = 1000;

using Xcb::internAtom;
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

// xcb_connect() returns only once the server has answered the connection's setup, which a
// stopped server, or one grabbed by another client, does not do. The attempt runs on a thread
// of its own; when it takes too long it is abandoned, and closes what it gets, if ever.
xcb_connection_t *connectWithin(int ms)
{
    struct Attempt
    {
        std::mutex mutex;
        std::condition_variable finished;
        xcb_connection_t *connection = nullptr;
        bool done = false;
        bool abandoned = false;
    };
    auto attempt = std::make_shared<Attempt>();
    try {
        std::thread([attempt] {
            xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
            const std::lock_guard<std::mutex> lock(attempt->mutex);
            if (attempt->abandoned) {
                xcb_disconnect(connection);
                return;
            }
            attempt->connection = connection;
            attempt->done = true;
            attempt->finished.notify_one();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to spare: connecting directly still beats losing the code.
        return xcb_connect(nullptr, nullptr);
    }
    std::unique_lock<std::mutex> lock(attempt->mutex);
    if (!attempt->finished.wait_for(
            lock, std::chrono::milliseconds(ms), [&] { return attempt->done; })) {
        attempt->abandoned = true;
        return nullptr;
    }
    return attempt->connection;
}

// Which conversions of our clipboard Qt is asked for while a manager decides, as Qt sees them:
// a manager's "saved" counts only when it has fetched the text first.
class FetchWatch : public QAbstractNativeEventFilter
{
public:
    FetchWatch(xcb_window_t qtWindow,
               xcb_window_t ourWindow,
               xcb_atom_t clipboard,
               xcb_atom_t targets,
               xcb_atom_t timestamp)
        : m_qtWindow(qtWindow)
        , m_ourWindow(ourWindow)
        , m_clipboard(clipboard)
        , m_targets(targets)
        , m_timestamp(timestamp)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~FetchWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    FetchWatch(const FetchWatch &) = delete;
    FetchWatch &operator=(const FetchWatch &) = delete;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
        if (request->owner != m_qtWindow || request->selection != m_clipboard
            || request->requestor == m_ourWindow)
            return false;
        asked = true;
        if (request->target != m_targets && request->target != m_timestamp)
            fetched = true;
        return false;
    }

    bool asked = false;   // someone asked Qt for anything of the clipboard
    bool fetched = false; // ... and for its contents, not only what it offers

private:
    xcb_window_t m_qtWindow;
    xcb_window_t m_ourWindow;
    xcb_atom_t m_clipboard;
    xcb_atom_t m_targets;
    xcb_atom_t m_timestamp;
};

// A connection of our own for the hand-over. Its replies and events never pass through Qt's
// queue, so we can wait for a peer's answer while Qt goes on serving our text to that peer.
// Nothing here waits for the server without a bound: once it has missed one, the link counts
// as unanswered and every later request fails at once.
class Link
{
public:
    Link()
        : m_connection(connectWithin(serverAnswerMs))
    {
        if (!m_connection) {
            m_unanswered = true;
            return;
        }
        if (xcb_connection_has_error(m_connection))
            return;
        m_fd = xcb_get_file_descriptor(m_connection);
        m_window = makeWindow();
        if (m_window == XCB_NONE)
            return;
        const Xcb::AtomSlot wanted[] = {{"CLIPBOARD", &clipboard},
                                        {"CLIPBOARD_MANAGER", &manager},
                                        {"SAVE_TARGETS", &saveTargets},
                                        {"TIMESTAMP", &timestamp},
                                        {"TARGETS", &targets},
                                        {"UTF8_STRING", &utf8String},
                                        {"WM_CLIENT_LEADER", &m_clientLeader},
                                        {"_HUEVANE_HANDOVER", &m_property},
                                        {"_HUEVANE_CLOCK", &m_clock}};
        m_ok = Xcb::internAtoms(m_connection, wanted, [this](xcb_intern_atom_cookie_t cookie) {
            return await<xcb_intern_atom_reply_t>(cookie.sequence);
        });
    }

    ~Link()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    bool ok() const
    {
        return m_ok && !m_unanswered && m_connection && !xcb_connection_has_error(m_connection);
    }

    // The server missed a deadline: it is stopped, or another client holds it grabbed.
    bool unanswered() const { return m_unanswered; }

    xcb_window_t window() const { return m_window; }

    // Whether two resources were made by the same client: ids share their client's base.
    bool sameClient(xcb_window_t a, xcb_window_t b) const
    {
        if (!m_connection || a == XCB_NONE || b == XCB_NONE)
            return false;
        const uint32_t mask = xcb_get_setup(m_connection)->resource_id_mask;
        return (a & ~mask) == (b & ~mask);
    }

    xcb_window_t owner(xcb_atom_t selection)
    {
        if (!ok())
            return XCB_NONE;
        auto got = await<xcb_get_selection_owner_reply_t>(
            xcb_get_selection_owner(m_connection, selection).sequence);
        return got ? got->owner : XCB_NONE;
    }

    enum class Answer { Given, Refused, Silent };

    // Asks the owner of `selection` to convert it to `target`; on Given, value holds what it
    // put into our property. When `giveUp` is given, the wait ends early once it holds.
    Answer convert(xcb_atom_t selection,
                   xcb_atom_t target,
                   xcb_timestamp_t time,
                   int ms,
                   QByteArray *value = nullptr,
                   const std::function<bool()> &giveUp = {})
    {
        if (!ok())
            return Answer::Silent;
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
            ms,
            giveUp);
        if (!answered)
            return Answer::Silent;
        if (property == XCB_NONE)
            return Answer::Refused;
        if (value) {
            const std::optional<QByteArray> got = propertyOf(m_window, property);
            if (!got)
                return Answer::Refused;
            *value = *got;
        }
        return Answer::Given;
    }

    // The value of a window's property, up to 4 KiB of it; nullopt when it cannot be read.
    std::optional<QByteArray> propertyOf(xcb_window_t window, xcb_atom_t property)
    {
        if (!ok())
            return std::nullopt;
        auto got = await<xcb_get_property_reply_t>(
            xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024)
                .sequence);
        if (!got || got->type == XCB_NONE)
            return std::nullopt;
        return QByteArray(static_cast<const char *>(xcb_get_property_value(got.get())),
                          xcb_get_property_value_length(got.get()));
    }

    // The window that leads the client `window` belongs to, as it names it; XCB_NONE if none.
    xcb_window_t clientLeader(xcb_window_t window)
    {
        const std::optional<QByteArray> got = propertyOf(window, m_clientLeader);
        if (!got || got->size() != sizeof(xcb_window_t))
            return XCB_NONE;
        xcb_window_t leader;
        std::memcpy(&leader, got->constData(), sizeof leader);
        return leader;
    }

    // Takes the clipboard for our own window, dated `time`; true when the server agreed.
    bool take(xcb_timestamp_t time)
    {
        if (!ok())
            return false;
        xcb_set_selection_owner(m_connection, m_window, clipboard, time);
        return owner(clipboard) == m_window;
    }

    // Replaces our window by a new one: peers that watch the window which asked them something
    // see it go.
    void renewWindow()
    {
        if (!ok())
            return;
        xcb_destroy_window(m_connection, m_window);
        m_window = makeWindow();
        xcb_flush(m_connection);
    }

    // The server's time now, as a change to our own window's property reports it. The
    // property is one nobody else writes: appending to one of another type is an error, and
    // then no change is reported.
    xcb_timestamp_t now()
    {
        if (!ok())
            return XCB_CURRENT_TIME;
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
        const bool seen = waitForEvent(
            [&](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                if (notify->atom != m_clock)
                    return false;
                time = notify->time;
                return true;
            },
            serverAnswerMs);
        m_unanswered = m_unanswered || !seen;
        return time;
    }

    // Tells Qt's window, as the server would, that it no longer owns the clipboard. Qt takes a
    // loss dated no later than its own acquisition for a stale event and keeps believing it
    // owns the clipboard; our keeper takes it over with exactly that date.
    void tellQtItLost(xcb_window_t qtWindow, xcb_timestamp_t time)
    {
        if (!ok())
            return;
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
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;

private:
    xcb_window_t makeWindow()
    {
        // A server without a screen is not one we can hand anything over on.
        if (!xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data)
            return XCB_NONE;
        return Xcb::createHiddenWindow(m_connection);
    }

    // The reply to request `sequence`, waiting at most serverAnswerMs for it; null when the
    // request failed, the connection broke or the server did not answer in time.
    template<typename T> Xcb::Reply<T> await(unsigned int sequence)
    {
        return Xcb::reply(static_cast<T *>(awaitReply(sequence)));
    }

    void *awaitReply(unsigned int sequence)
    {
        if (m_unanswered)
            return nullptr;
        xcb_flush(m_connection);
        const QDeadlineTimer deadline(serverAnswerMs);
        for (;;) {
            void *answer = nullptr;
            xcb_generic_error_t *error = nullptr;
            if (xcb_poll_for_reply(m_connection, sequence, &answer, &error)) {
                std::free(error);
                return answer;
            }
            if (xcb_connection_has_error(m_connection))
                return nullptr;
            const qint64 left = deadline.remainingTime();
            if (left <= 0) {
                m_unanswered = true;
                return nullptr;
            }
            pollfd readable{m_fd, POLLIN, 0};
            ::poll(&readable, 1, int(left));
        }
    }

    bool waitForEvent(const std::function<bool(const xcb_generic_event_t *)> &match,
                      int ms,
                      const std::function<bool()> &giveUp = {})
    {
        bool found = false;
        bool gaveUp = false;
        auto drain = [&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                found = found || match(event);
                std::free(event);
            }
            gaveUp = !found && giveUp && giveUp();
            return found || gaveUp || xcb_connection_has_error(m_connection);
        };
        processEventsUntil(drain, ms, m_fd);
        return found;
    }

    xcb_connection_t *m_connection;
    int m_fd = -1;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clientLeader = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_clock = XCB_NONE;
    bool m_ok = false;
    bool m_unanswered = false;
};

bool qtBelievesItOwns()
{
    return QGuiApplication::clipboard() && QGuiApplication::clipboard()->ownsClipboard();
}

// Brings Qt's cached ownership in line with the server, so that Qt's own hand-over as its
// clipboard goes does not wait for a manager on behalf of a text that is no longer ours. The
// loss Qt is told of is dated now, after any save, so that Qt does not take it for stale.
// With whileOwning, Qt is told so although the server still names its window: the manager
// has the text, and takes the clipboard over once Qt's window has gone.
void letQtForget(Link &link, bool whileOwning = false)
{
    if (!qtBelievesItOwns())
        return;
    const xcb_window_t owner = whileOwning ? XCB_NONE : link.owner(link.clipboard);
    if (!whileOwning && (owner == XCB_NONE || createdByQt(owner)))
        return;
    if (g_qtOwner != XCB_NONE)
        link.tellQtItLost(g_qtOwner, link.now());
    processEventsUntil([] { return !qtBelievesItOwns(); }, qtForgetsMs);
}

// The server does not answer: the hand-over is given up. Qt's own teardown would wait for
// the server just the same, on every request it checks, for as long as the server stays
// stopped or grabbed; its connection is cut, so that those waits end at once and the program
// can end.
Outcome givenUp()
{
    if (xcb_connection_t *qt = qtConnection())
        ::shutdown(xcb_get_file_descriptor(qt), SHUT_RDWR);
    return {Outcome::Lost,
            QStringLiteral("the X server did not answer within %1 ms").arg(serverAnswerMs)};
}

Outcome lost(Link &link, xcb_timestamp_t time, const QString &reason)
{
    if (link.unanswered())
        return givenUp();
    // We keep nothing, yet Qt would still offer the text to a manager as it goes and wait for
    // an answer; take the clipboard from Qt, dated so as not to overrule a newer copy.
    if (createdByQt(link.owner(link.clipboard)) && time != XCB_CURRENT_TIME && link.take(time))
        letQtForget(link);
    return {Outcome::Lost, reason};
}

// Whether the window, or the client it belongs to, calls itself `name` in its WM_CLASS.
bool calledBy(Link &link, xcb_window_t window, QByteArrayView name)
{
    for (const xcb_window_t candidate : {window, link.clientLeader(window)}) {
        if (candidate == XCB_NONE)
            continue;
        const std::optional<QByteArray> wmClass = link.propertyOf(candidate, XCB_ATOM_WM_CLASS);
        if (!wmClass)
            continue;
        for (const QByteArray &part : wmClass->split('\0')) {
            if (part.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// Managers known to own CLIPBOARD_MANAGER without ever answering SAVE_TARGETS: asking them
// only costs the wait. xfce4-clipman holds the selection so that no other manager runs beside
// it, and keeps its history by watching the clipboard instead.
bool knownNotToSave(Link &link, xcb_window_t manager)
{
    return calledBy(link, manager, "xfce4-clipman");
}

// Whether the text pasted now is ours, served by someone other than Qt: a manager's word that
// it saved is believed only once what it serves can be read back.
bool servedByAnother(Link &link, xcb_window_t owner, const QString &text)
{
    if (owner == XCB_NONE || createdByQt(owner) || owner == link.window())
        return false;
    QByteArray served;
    return link.convert(link.clipboard, link.utf8String, XCB_CURRENT_TIME, readBackMs, &served)
               == Link::Answer::Given
           && served == text.toUtf8();
}

struct SaveAnswer
{
    bool saved = false;   // the manager said it saved the clipboard
    bool fetched = false; // ... and had fetched the text from Qt before it said so
    bool silent = false;  // it was asked, and had not answered when the wait ended
};

// Asks the running manager to save the clipboard. Whether it then holds the text, and still
// does once it has settled, is for the keeper to watch: closing does not wait for it.
SaveAnswer askToSave(Link &link, xcb_window_t manager, xcb_window_t qtWindow, xcb_timestamp_t time)
{
    if (manager == XCB_NONE || knownNotToSave(link, manager))
        return {};
    FetchWatch watch(qtWindow, link.window(), link.clipboard, link.targets, link.timestamp);
    const QDeadlineTimer firstMove(managerFirstMoveMs);
    const Link::Answer saved
        = link.convert(link.manager, link.saveTargets, time, managerAnswerMs, nullptr, [&] {
              return !watch.asked && firstMove.hasExpired();
          });
    return {saved == Link::Answer::Given, watch.fetched, saved == Link::Answer::Silent};
}

// What a keeper's run left, as the server tells it.
Outcome keptBy(Link &link, const KeeperRun &run, xcb_timestamp_t time)
{
    const xcb_window_t owner = link.owner(link.clipboard);
    const bool ended = run.failure.isEmpty();
    // The keeper watches the manager in the background, which may let the code go a moment
    // after it took it (no owner now): the watch takes it back then.
    if (ended && run.exitCode == ClipboardKeeper::Watching && !createdByQt(owner)
        && !link.unanswered()) {
        letQtForget(link);
        return {Outcome::Kept, {}};
    }
    if (!createdByQt(owner) && !link.unanswered()) {
        // Whoever holds the clipboard now took it after us: the keeper, the manager it
        // watches, or a newer copy that the keeper rightly gave way to.
        if (ended && run.exitCode == ClipboardKeeper::Superseded) {
            letQtForget(link);
            return {Outcome::Superseded, {}};
        }
        if (owner != XCB_NONE) {
            letQtForget(link);
            const bool kept = ended
                              && (run.exitCode == ClipboardKeeper::Holding
                                  || run.exitCode == ClipboardKeeper::Watching);
            return {kept ? Outcome::Kept : Outcome::Superseded,
                    {},
                    kept && run.exitCode == ClipboardKeeper::Holding};
        }
    }
    QString reason = run.failure;
    if (reason.isEmpty() && run.exitCode == ClipboardKeeper::Holding)
        reason = QStringLiteral("huevane-keeper did not take the clipboard");
    else if (reason.isEmpty())
        reason = QStringLiteral("huevane-keeper failed (exit status %1)").arg(run.exitCode);
    return lost(link, time, reason);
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

Outcome keepAfterExit(const QString &text)
{
    const QString keeper = keeperProgram();
    const QString watchOption = QString::fromLatin1(ClipboardKeeper::watchOption);
    const QString askedOption = QString::fromLatin1(ClipboardKeeper::askedOption);
    const QString awaitOption = QString::fromLatin1(ClipboardKeeper::awaitOption);
    if (!qtConnection())
        return {Outcome::Lost, QStringLiteral("the X server cannot be reached")};
    Link link;
    if (link.unanswered())
        return givenUp();
    if (!link.ok())
        return {Outcome::Lost, QStringLiteral("the X server cannot be reached")};

    const xcb_window_t qtWindow = link.owner(link.clipboard);
    if (link.unanswered())
        return givenUp();
    if (!createdByQt(qtWindow)) {
        letQtForget(link);
        return {Outcome::Superseded, {}};
    }

    // The date on which Qt took the clipboard: every hand-over below carries it, so the server
    // turns it down should another program copy meanwhile.
    QByteArray stamp;
    const Link::Answer told
        = link.convert(link.clipboard, link.timestamp, XCB_CURRENT_TIME, qtAnswerMs, &stamp);
    if (link.owner(link.clipboard) != qtWindow && !link.unanswered()) {
        letQtForget(link);
        return {Outcome::Superseded, {}};
    }
    if (told != Link::Answer::Given || stamp.size() != sizeof(xcb_timestamp_t))
        return lost(link, XCB_CURRENT_TIME, QStringLiteral("the clipboard's date is unknown"));
    xcb_timestamp_t time;
    std::memcpy(&time, stamp.constData(), sizeof time);

    const xcb_window_t manager = link.owner(link.manager);
    const SaveAnswer answer = askToSave(link, manager, qtWindow, time);
    if (link.unanswered())
        return givenUp();
    if (answer.saved && answer.fetched && link.owner(link.clipboard) == qtWindow) {
        // The manager has the text, and may take the clipboard over only once the window that
        // asked it to save has gone: that window goes now, Qt lets go of what it owns, and the
        // keeper watches the manager settle in the background.
        link.renewWindow();
        const KeeperRun run = runClipboardKeeper(
            {keeper, awaitOption, QString::number(manager), QString::number(qtWindow)},
            text,
            keeperMs);
        const bool ended = run.failure.isEmpty();
        if (ended
            && (run.exitCode == ClipboardKeeper::Holding
                || run.exitCode == ClipboardKeeper::Watching)) {
            letQtForget(link, true);
            return {Outcome::Kept, {}, run.exitCode == ClipboardKeeper::Holding};
        }
        if (ended && run.exitCode == ClipboardKeeper::Superseded) {
            letQtForget(link);
            return {Outcome::Superseded, {}};
        }
        // With the keeper failed, the manager's word is taken as far as it can be checked now:
        // it fetched the text, and serves it.
        if (servedByAnother(link, link.owner(link.clipboard), text)) {
            letQtForget(link);
            return {Outcome::Kept, {}};
        }
        return lost(link,
                    time,
                    ended
                        ? QStringLiteral("huevane-keeper failed (exit status %1)").arg(run.exitCode)
                        : run.failure);
    }
    if (answer.saved) {
        // The manager said it saved: the keeper watches it settle, in the background, and
        // takes the clipboard from Qt meanwhile where the manager has not taken it yet.
        return keptBy(link,
                      runClipboardKeeper(
                          {keeper, watchOption, QString::number(manager), QString::number(time)},
                          text,
                          keeperMs),
                      time);
    }
    // No manager runs, or it did not take the text: the keeper takes over. Dated as Qt's
    // ownership, the keeper gives way to a copy made since. But the manager we asked is no
    // newer copy: where it took the clipboard with another text, or took ours and let it go,
    // the keeper takes the code back from it, dated now.
    const xcb_window_t ownerNow = link.owner(link.clipboard);
    const bool takeBack
        = ownerNow != qtWindow && (ownerNow == XCB_NONE || link.sameClient(ownerNow, manager));
    const xcb_timestamp_t keeperTime = takeBack ? XCB_CURRENT_TIME : time;

    QStringList arguments{keeper, QString::number(keeperTime)};
    // A manager that had not answered when the wait ended (a loaded machine, a slow one) may
    // still act on the request, and then take the clipboard with another text or let it go as
    // one that said saved may: the keeper watches it a while, in the background.
    if (answer.silent)
        arguments = {keeper, askedOption, QString::number(manager), QString::number(keeperTime)};
    return keptBy(link, runClipboardKeeper(arguments, text, keeperMs), time);
}

#else

std::optional<bool> ownedByUs() { return std::nullopt; }

Outcome keepAfterExit(const QString &)
{
    return {Outcome::Lost, QStringLiteral("this build has no X11 support")};
}

#endif

QString keeperProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    const QString beside = here.filePath(QStringLiteral("huevane-keeper"));
    // One that is there but cannot be run is named as such, not passed over for one that is
    // not there.
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(here.filePath(QStringLiteral(HUEVANE_KEEPER_FROM_BINDIR)
                                         + QStringLiteral("/huevane-keeper")));
}

} // namespace X11Clipboard
