// huevane-keeper [--watch|--asked MANAGER] TIME, or huevane-keeper --await MANAGER PROGRAM: serves
// the text on its standard input as the X clipboard after the program that copied it has gone,
// until another program takes the clipboard or the X server goes away.
//
// TIME is the server timestamp at which the program took the clipboard (0: now). Taking it
// over with that stamp lets any later copy win: the X server ignores an ownership change dated
// before the selection's last change, so a copy another program made in the meantime stays.
//
// With --watch, the clipboard manager whose window is MANAGER has said it saved the text. The
// keeper then takes the clipboard only where the program still holds it, or where the manager
// drops the text, or serves another (blank, swapped, changed) within a short settle: what the
// manager serves once the settle has passed is what counts. Once it has passed with the
// manager serving the text, the keeper ends; if the keeper holds the clipboard then, it serves
// on as without --watch. With --asked the manager was asked to save and did not answer in
// time: the keeper watches as with --watch, for longer, as a manager that is slow to answer is
// slow to take the clipboard too. With --await the manager has fetched the text, and the program,
// whose window PROGRAM still owns the clipboard, leaves it to the manager, which may take it only
// once the program has gone: the keeper watches as with --watch, but takes nothing from the
// program.
//
// The process the caller starts ends as soon as the outcome is known, with one of the statuses
// keepercontract.h names: the program that starts it reads them from there.
#include "keepercontract.h"
#include "xcbsupport.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <functional>

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

namespace {

using ClipboardKeeper::Status;
using enum ClipboardKeeper::Status;

struct Atoms
{
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t timestamp = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;
    xcb_atom_t text = XCB_NONE;
    xcb_atom_t textPlain = XCB_NONE;
    xcb_atom_t textPlainUtf8 = XCB_NONE;
    xcb_atom_t multiple = XCB_NONE;
    xcb_atom_t atomPair = XCB_NONE;
    xcb_atom_t readBack = XCB_NONE;
    xcb_atom_t served[ClipboardKeeper::targetCount] = {};
};

// A keeper may live for hours in a session it knows nothing about: whatever the program that
// started it inherited without close-on-exec (a launcher's lock, the pipe a script waits on for
// EOF) must not stay open for as long.
void closeInheritedDescriptors()
{
    if (::close_range(STDERR_FILENO + 1, ~0U, 0) == 0)
        return;
    // Kernels before 5.9: whatever /proc lists. The list is read whole first, since closing
    // while reading it would close the directory's own descriptor under it.
    DIR *directory = ::opendir("/proc/self/fd");
    if (!directory)
        return;
    std::vector<int> open;
    while (const dirent *entry = ::readdir(directory)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (*entry->d_name && !*end && fd > STDERR_FILENO && fd != ::dirfd(directory))
            open.push_back(static_cast<int>(fd));
    }
    ::closedir(directory);
    for (const int fd : open)
        ::close(fd);
}

// A timestamp or a window id: a 32-bit number in decimal.
std::optional<uint32_t> parseNumber(const char *argument)
{
    if (!argument || !*argument)
        return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(argument, &end, 10);
    if (errno || *end || argument[0] == '-' || value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

bool readAll(int fd, std::string &out)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// STRING is Latin-1: the text converts when every character is below U+0100.
std::optional<std::string> latin1FromUtf8(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()
                   && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            out.push_back(static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F)));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

class Keeper
{
public:
    Keeper(xcb_connection_t *connection, std::string text)
        : m_connection(connection)
        , m_text(std::move(text))
    {}

    // Takes the clipboard dated `time` and tells whether the server made us its owner.
    Status take(xcb_timestamp_t time);
    // For --watch: takes the clipboard dated `time` where the program still holds it, and
    // where the manager whose window is `manager` holds it, leaves it there (Watching).
    Status
    takeFromProgram(xcb_timestamp_t time, xcb_window_t manager, std::chrono::milliseconds settle);
    // For --await: watches `manager` take the clipboard over from the program's window
    // `program`.
    Status awaitManager(xcb_window_t manager, xcb_window_t program);
    // For --watch, in the background: watches the manager until the settle has passed, taking
    // the clipboard back where the manager drops the text or serves another. True when the
    // keeper holds the clipboard at the end, and serves on.
    bool watch();
    // Answers requests until the clipboard is taken from us or the server goes away.
    void serve();

private:
    using Request = xcb_selection_request_event_t;
    // Who serves the clipboard while the keeper watches.
    enum class Verdict { Ours, Manager, Newer, Failed };
    // What the program that waits for us is told of a verdict.
    static Status statusOf(Verdict verdict);

    void internAtoms();
    // Reads what the server has sent, at most `limit` events; false once the clipboard is lost.
    bool readEvents(int limit, bool &more);
    // Takes in one event: a request is queued, a loss of the clipboard noted. False on a loss.
    bool handle(const xcb_generic_event_t *event);
    // Handles events until `match` takes one (true), or `ms` have passed (false). With
    // untilLost, also returns (false) once the clipboard is lost. Queued answers go out
    // meanwhile.
    bool waitFor(const std::function<bool(const xcb_generic_event_t *)> &match,
                 int ms,
                 bool untilLost = false);
    // The server's time now; XCB_CURRENT_TIME when it cannot be had.
    xcb_timestamp_t serverTimeNow();
    // Takes the clipboard dated now, over whoever holds it.
    bool takeNow();
    // Whether the owner of the clipboard serves exactly our text, as a paste would read it.
    bool ownerServesOurText();
    // Whether two resources were made by the same client: ids share their client's base.
    bool sameClient(xcb_window_t a, xcb_window_t b) const;
    // Who serves the clipboard now, taking it back where the manager has let it go or, when
    // readBack, serves another text. Until `settled`, the program's window may hold it still.
    Verdict look(bool readBack, bool settled = false);
    // Answers what came while the clipboard was ours, once it is another's.
    void finish();
    void queue(const Request &request);
    // Answers queued requests, one client at a time in turn, up to about `bytes` of output.
    void answerSome(std::size_t bytes);
    std::size_t answer(const Request &request);
    // Writes `target` of the text into `property` of `requestor`; false when it has no such
    // form. Adds what it wrote to `written`.
    bool
    convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property, std::size_t &written);
    // Answers the MULTIPLE requests whose list of conversions has been read.
    void answerMultiples();
    void notify(const Request &request, xcb_atom_t property);
    bool fits(std::size_t bytes) const;
    // Whether a write to the server would not block now.
    bool socketHasRoom() const;

    xcb_connection_t *m_connection;
    std::string m_text;
    xcb_window_t m_window = XCB_NONE;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
    std::size_t m_requestLimit = 0;
    Atoms m_atoms;
    // Requests not answered yet, by the client that made them (a window id less the bits the
    // server lets each client choose). Each client's list is short and the server has a fixed
    // number of clients, so a flood costs a bounded amount of memory whoever sends it.
    std::unordered_map<uint32_t, std::vector<Request>> m_pending;
    std::vector<uint32_t> m_turns;
    std::size_t m_nextTurn = 0;
    struct Multiple
    {
        Request request;
        unsigned int sequence; // of the GetProperty that reads its list
    };
    std::vector<Multiple> m_multiples;
    // Refusals written since the last flush.
    bool m_unflushed = false;
    bool m_lost = false;
    // Whether we own the clipboard, as far as the events read so far tell.
    bool m_holding = false;
    // In watch mode: the manager's window, and when its settle has passed.
    xcb_window_t m_manager = XCB_NONE;
    // With --await: the program's window, which holds the clipboard until the program goes.
    xcb_window_t m_program = XCB_NONE;
    std::chrono::steady_clock::time_point m_settled;
};

// More requests than this outstanding from one client are refused at once (or, while the server
// is behind with what we wrote, dropped): no program that pastes asks for more than a few
// conversions before it waits for their answers.
constexpr std::size_t pendingPerClient = 32;
// MULTIPLE requests whose lists are being read, and the conversions one may ask for.
constexpr std::size_t multiplesInFlight = 16;
constexpr uint32_t pairsPerMultiple = 64;
// About how much one round of answers writes before the keeper reads again.
constexpr std::size_t bytesPerRound = 16 * 1024;
// A manager that said it saved may take the clipboard over only once the program that asked
// it has gone; one that takes it may let it go again, or put another text in its place, a
// moment later. What it serves once this long has passed since the keeper started, after the
// manager's answer, is what counts.
constexpr auto managerSettles = std::chrono::milliseconds(150);
// With --asked: a manager that missed the program's wait for its answer, on a loaded machine
// or by its nature, may act on the request that long after it.
constexpr auto lateManagerSettles = std::chrono::milliseconds(1000);
// How often the keeper asks who owns the clipboard while the manager settles: the server tells
// an owner of its loss, but nobody else of a change.
constexpr int ownerLookMs = 10;
// A manager serves its text within milliseconds, but the watch runs in the background, where a
// wait costs nobody anything, and taking the clipboard from a manager that is only slow (a
// loaded machine) would leave it to us. One that has not answered within this serves none.
constexpr int readBackMs = 2000;

void Keeper::internAtoms()
{
    const Xcb::AtomSlot wanted[] = {{"CLIPBOARD", &m_atoms.clipboard},
                                    {"TARGETS", &m_atoms.targets},
                                    {"TIMESTAMP", &m_atoms.timestamp},
                                    {"UTF8_STRING", &m_atoms.utf8String},
                                    {"TEXT", &m_atoms.text},
                                    {"text/plain", &m_atoms.textPlain},
                                    {"text/plain;charset=utf-8", &m_atoms.textPlainUtf8},
                                    {"MULTIPLE", &m_atoms.multiple},
                                    {"ATOM_PAIR", &m_atoms.atomPair},
                                    {"_HUEVANE_KEEPER_READ", &m_atoms.readBack}};
    Xcb::internAtoms(m_connection, wanted);
    Xcb::AtomSlot served[ClipboardKeeper::targetCount];
    for (std::size_t i = 0; i < ClipboardKeeper::targetCount; ++i)
        served[i] = {ClipboardKeeper::targets[i], &m_atoms.served[i]};
    Xcb::internAtoms(m_connection, served);
}

Status Keeper::take(xcb_timestamp_t time)
{
    if (m_window == XCB_NONE) {
        m_window = Xcb::createHiddenWindow(m_connection);
        if (m_window == XCB_NONE)
            return Failed;
        internAtoms();
    }
    if (m_atoms.clipboard == XCB_NONE)
        return Failed;
    // A stamp of our own, so that TIMESTAMP has an answer and stale requests can be told.
    m_time = time != XCB_CURRENT_TIME ? time
                                      : Xcb::serverTime(m_connection, m_window, m_atoms.timestamp);
    if (m_time == XCB_CURRENT_TIME)
        return Failed;

    xcb_set_selection_owner(m_connection, m_window, m_atoms.clipboard, m_time);
    const xcb_window_t owner = Xcb::selectionOwner(m_connection, m_atoms.clipboard);
    // Asked now, since the first time can take a round trip, and serve() waits for none.
    m_requestLimit = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4;
    if (owner != m_window)
        return owner == XCB_NONE ? Failed : Superseded;
    m_holding = true;
    return Holding;
}

Status Keeper::takeFromProgram(xcb_timestamp_t time,
                               xcb_window_t manager,
                               std::chrono::milliseconds settle)
{
    m_manager = manager;
    m_settled = std::chrono::steady_clock::now() + settle;
    // Dated as the program's ownership, the take fails once anyone has taken the clipboard
    // since, but not always where the manager has: one that dates its take as the request to
    // save, which carries the program's date, would lose it to ours. It is asked first.
    m_window = Xcb::createHiddenWindow(m_connection);
    if (m_window == XCB_NONE)
        return Failed;
    internAtoms();
    if (m_atoms.clipboard != XCB_NONE
        && sameClient(Xcb::selectionOwner(m_connection, m_atoms.clipboard), manager)) {
        m_time = time;
        m_requestLimit = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4;
        return Watching;
    }
    const Status taken = take(time);
    if (taken == Holding || m_time == XCB_CURRENT_TIME || m_atoms.clipboard == XCB_NONE)
        return taken == Holding ? Holding : Failed;
    // No read-back here: the program waits for this process, and a manager may be slow to
    // serve. The watch in the background reads it.
    return statusOf(look(false));
}

Status Keeper::statusOf(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ours:
        return Holding;
    case Verdict::Manager:
        return Watching;
    case Verdict::Newer:
        return Superseded;
    case Verdict::Failed:
        break;
    }
    return Failed;
}

Status Keeper::awaitManager(xcb_window_t manager, xcb_window_t program)
{
    m_manager = manager;
    m_program = program;
    m_settled = std::chrono::steady_clock::now() + managerSettles;
    m_window = Xcb::createHiddenWindow(m_connection);
    if (m_window == XCB_NONE)
        return Failed;
    internAtoms();
    m_requestLimit = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4;
    if (m_atoms.clipboard == XCB_NONE)
        return Failed;
    return statusOf(look(false));
}

bool Keeper::sameClient(xcb_window_t a, xcb_window_t b) const
{
    if (a == XCB_NONE || b == XCB_NONE)
        return false;
    const uint32_t mask = xcb_get_setup(m_connection)->resource_id_mask;
    return (a & ~mask) == (b & ~mask);
}

bool Keeper::waitFor(const std::function<bool(const xcb_generic_event_t *)> &match,
                     int ms,
                     bool untilLost)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const int fd = xcb_get_file_descriptor(m_connection);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const bool matched = match && match(event);
            const bool kept = matched || handle(event);
            std::free(event);
            if (matched)
                return true;
            if (!kept && untilLost)
                return false;
        }
        if (xcb_connection_has_error(m_connection))
            return false;
        if (!m_turns.empty() && socketHasRoom())
            answerSome(bytesPerRound);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd socket{fd, POLLIN, 0};
        ::poll(&socket, 1, static_cast<int>(left.count()));
    }
}

xcb_timestamp_t Keeper::serverTimeNow()
{
    // An empty append to a property of our own window: its notification carries the time.
    xcb_change_property(m_connection,
                        XCB_PROP_MODE_APPEND,
                        m_window,
                        m_atoms.timestamp,
                        XCB_ATOM_INTEGER,
                        32,
                        0,
                        nullptr);
    xcb_flush(m_connection);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    waitFor(
        [&](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->window != m_window || notify->atom != m_atoms.timestamp)
                return false;
            time = notify->time;
            return true;
        },
        1000);
    return time;
}

bool Keeper::takeNow()
{
    const xcb_timestamp_t now = serverTimeNow();
    if (now == XCB_CURRENT_TIME)
        return false;
    xcb_set_selection_owner(m_connection, m_window, m_atoms.clipboard, now);
    if (Xcb::selectionOwner(m_connection, m_atoms.clipboard) != m_window)
        return false;
    m_time = now;
    m_holding = true;
    m_lost = false;
    return true;
}

bool Keeper::ownerServesOurText()
{
    xcb_delete_property(m_connection, m_window, m_atoms.readBack);
    xcb_convert_selection(m_connection,
                          m_window,
                          m_atoms.clipboard,
                          m_atoms.utf8String,
                          m_atoms.readBack,
                          XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    xcb_atom_t property = XCB_NONE;
    // The owner answers with SendEvent, so unlike the server's own events this one may carry
    // the bit that marks it sent.
    const bool answered = waitFor(
        [&](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            if (notify->requestor != m_window || notify->selection != m_atoms.clipboard
                || notify->target != m_atoms.utf8String)
                return false;
            property = notify->property;
            return true;
        },
        readBackMs);
    if (!answered || property == XCB_NONE)
        return false;
    // One unit more than the text: a longer text does not read as ours.
    const uint32_t units = static_cast<uint32_t>(m_text.size() / 4 + 1);
    auto got = Xcb::reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
        nullptr));
    if (!got || got->format != 8 || got->bytes_after)
        return false;
    const auto *value = static_cast<const char *>(xcb_get_property_value(got.get()));
    return std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(got.get())))
           == m_text;
}

Keeper::Verdict Keeper::look(bool readBack, bool settled)
{
    if (m_holding)
        return Verdict::Ours;
    const xcb_window_t owner = Xcb::selectionOwner(m_connection, m_atoms.clipboard);
    if (xcb_connection_has_error(m_connection))
        return Verdict::Failed;
    if (owner == m_window) {
        m_holding = true;
        return Verdict::Ours;
    }
    // The program no longer serves what it still owns: it lets the manager take it over once
    // it has gone, and the keeper takes it only should the manager not have by the end.
    if (sameClient(owner, m_program))
        return settled ? (takeNow() ? Verdict::Ours : Verdict::Failed) : Verdict::Manager;
    // Anyone but the manager is a newer copy, which wins.
    if (owner != XCB_NONE && !sameClient(owner, m_manager))
        return Verdict::Newer;
    if (owner != XCB_NONE && (!readBack || ownerServesOurText())) {
        // What it served a moment ago it may let go of as soon as it has: asked again.
        const xcb_window_t after = Xcb::selectionOwner(m_connection, m_atoms.clipboard);
        if (after == owner)
            return Verdict::Manager;
        return look(false);
    }
    // The manager let the text go, or serves another in its place: the code is taken back from
    // the very manager it was handed to, unless another program copied meanwhile.
    const xcb_window_t now = Xcb::selectionOwner(m_connection, m_atoms.clipboard);
    if (now != XCB_NONE && now != m_window && !sameClient(now, m_manager))
        return Verdict::Newer;
    return takeNow() ? Verdict::Ours : Verdict::Failed;
}

bool Keeper::watch()
{
    // Read at once as well as at the end: a manager that lets the text go once it has served
    // it is then seen doing so while the settle lasts.
    Verdict verdict = look(true);
    for (;;) {
        if (verdict != Verdict::Ours && verdict != Verdict::Manager)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_settled - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // While the keeper holds the clipboard the server tells it of a loss; while the
        // manager does, nobody is told of a change, and the keeper looks now and then.
        if (verdict == Verdict::Ours)
            waitFor({}, static_cast<int>(left.count()), true);
        else
            waitFor({}, std::min(static_cast<int>(left.count()), ownerLookMs));
        verdict = look(false);
    }
    // What the manager serves once it has settled is what counts.
    if (verdict == Verdict::Manager)
        verdict = look(true, true);
    if (verdict == Verdict::Ours)
        return true;
    finish();
    return false;
}

bool Keeper::fits(std::size_t bytes) const
{
    // One ChangeProperty request carries the whole text; its header takes 24 bytes.
    return bytes + 24 <= m_requestLimit;
}

void Keeper::notify(const Request &request, xcb_atom_t property)
{
    // Left in the output buffer: a batch is flushed as one.
    Xcb::queueSelectionNotify(m_connection, request, property);
}

bool Keeper::convert(xcb_window_t requestor,
                     xcb_atom_t target,
                     xcb_atom_t property,
                     std::size_t &written)
{
    // The ChangeProperty header.
    constexpr std::size_t propertyBytes = 24;
    auto change = [&](xcb_atom_t type, uint8_t format, std::size_t count, const void *data) {
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_REPLACE,
                            requestor,
                            property,
                            type,
                            format,
                            static_cast<uint32_t>(count),
                            data);
        written += propertyBytes + count * format / 8;
        return true;
    };
    auto put = [&](xcb_atom_t type, const std::string &bytes) {
        return fits(bytes.size()) && change(type, 8, bytes.size(), bytes.data());
    };

    if (target == m_atoms.targets) {
        return change(XCB_ATOM_ATOM, 32, std::size(m_atoms.served), m_atoms.served);
    }
    if (target == m_atoms.timestamp)
        return change(XCB_ATOM_INTEGER, 32, 1, &m_time);
    if (target == m_atoms.utf8String || target == m_atoms.textPlainUtf8
        || target == m_atoms.textPlain) {
        // Plain text/plain carries UTF-8, as the program served it while it ran.
        return put(target, m_text);
    }
    if (target == XCB_ATOM_STRING) {
        const std::optional<std::string> latin1 = latin1FromUtf8(m_text);
        return latin1 && put(XCB_ATOM_STRING, *latin1);
    }
    if (target == m_atoms.text) {
        // TEXT lets the owner choose: Latin-1 where it suffices, UTF-8 otherwise.
        const std::optional<std::string> latin1 = latin1FromUtf8(m_text);
        return latin1 ? put(XCB_ATOM_STRING, *latin1) : put(m_atoms.utf8String, m_text);
    }
    return false;
}

std::size_t Keeper::answer(const Request &request)
{
    // The SendEvent of the answer.
    constexpr std::size_t notifyBytes = 44;
    // Old clients name no property; they get the answer in the target's name.
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    const bool stale = request.time != XCB_CURRENT_TIME && request.time < m_time;
    if (request.selection != m_atoms.clipboard || request.owner != m_window || stale) {
        notify(request, XCB_NONE);
        return notifyBytes;
    }
    if (request.target == m_atoms.multiple) {
        // The conversions asked for are in the requestor's property: it is read without
        // waiting, and answerMultiples() answers once the reply is there.
        if (request.property == XCB_NONE || m_multiples.size() >= multiplesInFlight || m_lost) {
            notify(request, XCB_NONE);
            return notifyBytes;
        }
        const auto cookie = xcb_get_property(m_connection,
                                             0,
                                             request.requestor,
                                             request.property,
                                             m_atoms.atomPair,
                                             0,
                                             2 * pairsPerMultiple);
        m_multiples.push_back({request, cookie.sequence});
        return 24; // the GetProperty request
    }
    std::size_t written = notifyBytes;
    const bool answered = convert(request.requestor, request.target, property, written);
    notify(request, answered ? property : XCB_NONE);
    return written;
}

void Keeper::answerMultiples()
{
    for (auto it = m_multiples.begin(); it != m_multiples.end();) {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (!xcb_poll_for_reply(m_connection, it->sequence, &reply, &error)) {
            ++it;
            continue;
        }
        std::free(error);
        auto property = Xcb::reply(static_cast<xcb_get_property_reply_t *>(reply));
        const Request request = it->request;
        it = m_multiples.erase(it);
        if (!property || property->format != 32 || property->type != m_atoms.atomPair
            || property->bytes_after) {
            notify(request, XCB_NONE);
            continue;
        }
        // Each pair names a target and the property for it; a conversion that fails has its
        // property replaced by None, and the list goes back where it came from.
        const auto *values
            = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
        std::vector<xcb_atom_t> pairs(values, values + (property->value_len & ~1U));
        std::size_t written = 0;
        for (std::size_t i = 0; i < pairs.size(); i += 2) {
            if (pairs[i] == m_atoms.multiple || pairs[i + 1] == XCB_NONE
                || !convert(request.requestor, pairs[i], pairs[i + 1], written))
                pairs[i + 1] = XCB_NONE;
        }
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_REPLACE,
                            request.requestor,
                            request.property,
                            m_atoms.atomPair,
                            32,
                            static_cast<uint32_t>(pairs.size()),
                            pairs.data());
        notify(request, request.property);
    }
}

void Keeper::queue(const Request &request)
{
    const uint32_t client = request.requestor & ~xcb_get_setup(m_connection)->resource_id_mask;
    auto [entry, added] = m_pending.try_emplace(client);
    std::vector<Request> &requests = entry->second;
    if (added)
        m_turns.push_back(client);
    // The same conversion asked again before its answer gets the one answer: it lands in the
    // same property either way.
    const auto same = std::find_if(requests.begin(), requests.end(), [&](const Request &other) {
        return other.requestor == request.requestor && other.property == request.property
               && other.target == request.target && other.selection == request.selection;
    });
    if (same != requests.end()) {
        *same = request;
    } else if (requests.size() < pendingPerClient) {
        requests.push_back(request);
    } else if (socketHasRoom()) {
        // Told now rather than left to wait for its own timeout.
        notify(request, XCB_NONE);
        m_unflushed = true;
    }
}

bool Keeper::socketHasRoom() const
{
    pollfd socket{xcb_get_file_descriptor(m_connection), POLLOUT, 0};
    return ::poll(&socket, 1, 0) == 1 && (socket.revents & POLLOUT);
}

bool Keeper::handle(const xcb_generic_event_t *event)
{
    // Anyone can send any event with SendEvent; the server sets this bit on such an event.
    // Only the server says who owns the clipboard, and only the server asks for it.
    if (event->response_type & 0x80)
        return true;
    switch (event->response_type) {
    case XCB_SELECTION_REQUEST:
        queue(*reinterpret_cast<const Request *>(event));
        return true;
    case XCB_SELECTION_CLEAR:
        if (reinterpret_cast<const xcb_selection_clear_event_t *>(event)->selection
            != m_atoms.clipboard)
            return true;
        m_holding = false;
        return false;
    default:
        // Errors about requestors that went before their answer, and the rest.
        return true;
    }
}

bool Keeper::readEvents(int limit, bool &more)
{
    more = false;
    for (int i = 0; i < limit; ++i) {
        // Reads from the socket, never blocking, only when xcb holds no event already: at most
        // one buffer's worth at a time, so what waits in memory is what this loop has taken.
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event)
            return true;
        const bool kept = handle(event);
        std::free(event);
        if (!kept)
            return false;
    }
    more = true;
    return true;
}

void Keeper::answerSome(std::size_t bytes)
{
    std::size_t written = 0;
    // Rounds over the clients with requests, one request each a round, so that a client that
    // floods the keeper delays another's paste by no more than one answer a round.
    while (written < bytes && !m_turns.empty()) {
        if (m_nextTurn >= m_turns.size())
            m_nextTurn = 0;
        const uint32_t client = m_turns[m_nextTurn];
        std::vector<Request> &requests = m_pending[client];
        written += answer(requests.front());
        requests.erase(requests.begin());
        if (requests.empty()) {
            m_pending.erase(client);
            m_turns.erase(m_turns.begin() + static_cast<std::ptrdiff_t>(m_nextTurn));
        } else {
            ++m_nextTurn;
        }
    }
    xcb_flush(m_connection);
}

void Keeper::finish()
{
    // The server sent these requests while the clipboard was ours, so their askers wait for our
    // answer, not the new owner's: each gets it, as it would have a moment earlier. A MULTIPLE,
    // whose list would take a round trip, is refused. What the server is too slow to take now
    // is left to the askers' timeouts.
    m_lost = true;
    for (const Multiple &multiple : m_multiples)
        notify(multiple.request, XCB_NONE);
    m_multiples.clear();
    while (!m_turns.empty() && socketHasRoom())
        answerSome(bytesPerRound);
    // The server may drop what a client wrote just before it hung up: a round trip makes sure
    // it has taken the answers. Bounded, so that a stopped server keeps no keeper.
    const unsigned int sequence = xcb_get_input_focus(m_connection).sequence;
    xcb_flush(m_connection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(m_connection, sequence, &reply, &error)) {
            std::free(reply);
            std::free(error);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (xcb_connection_has_error(m_connection) || left.count() <= 0)
            return;
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&socket, 1, static_cast<int>(left.count()));
    }
}

void Keeper::serve()
{
    // What the keeper reads waits in memory until it is answered, and what it writes waits in
    // the socket until the server reads it. xcb reads everything that arrives while a write
    // of its blocks, so the keeper writes only while the socket has room: then no write
    // blocks, requests that come faster than the server takes the answers wait in the bounded
    // lists above (or are dropped), and the rest stay with the server, never in the keeper.
    constexpr int eventsPerRound = 4096;
    const int fd = xcb_get_file_descriptor(m_connection);
    for (;;) {
        bool more = false;
        if (!readEvents(eventsPerRound, more)) {
            finish();
            return;
        }
        if (m_unflushed) {
            xcb_flush(m_connection);
            m_unflushed = false;
        }
        if (xcb_connection_has_error(m_connection))
            return; // the server is gone, and with it the clipboard
        // Replies arrive with the events, so the lists just read are here now.
        if (!m_multiples.empty()) {
            answerMultiples();
            xcb_flush(m_connection);
        }
        pollfd socket{fd, short(POLLIN | (m_turns.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&socket, 1, more ? 0 : -1) < 0 && errno != EINTR)
            return;
        if (socket.revents & POLLOUT)
            answerSome(bytesPerRound);
        if (socket.revents & (POLLERR | POLLHUP | POLLNVAL) && !(socket.revents & POLLIN))
            return;
    }
}

// The keeper's whole run; main() turns a text too big to hold into the status that says so.
int run(int argc, char **argv)
{
    const bool late = argc == 4 && std::strcmp(argv[1], ClipboardKeeper::askedOption) == 0;
    const bool taking
        = late || (argc == 4 && std::strcmp(argv[1], ClipboardKeeper::watchOption) == 0);
    const bool awaiting = argc == 4 && std::strcmp(argv[1], ClipboardKeeper::awaitOption) == 0;
    const bool watching = taking || awaiting;
    // Without --watch, TIME; with --watch or --asked TIME, with --await the program's window.
    const std::optional<uint32_t> number = argc == 2  ? parseNumber(argv[1])
                                           : watching ? parseNumber(argv[3])
                                                      : std::nullopt;
    const std::optional<xcb_window_t> manager
        = watching ? parseNumber(argv[2]) : std::optional<xcb_window_t>(XCB_NONE);
    if (!number || !manager || (watching && *manager == XCB_NONE)
        || (awaiting && *number == XCB_NONE)) {
        std::fprintf(stderr,
                     "usage: huevane-keeper [--watch|--asked MANAGER] TIME < TEXT\n"
                     "       huevane-keeper --await MANAGER PROGRAM < TEXT\n");
        return Usage;
    }
    closeInheritedDescriptors();
    std::string text;
    if (!readAll(STDIN_FILENO, text))
        return Failed;
    // A server that dies under us must end the keeper through xcb, not kill it with a signal.
    std::signal(SIGPIPE, SIG_IGN);

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return Failed;
    Keeper keeper(connection, std::move(text));
    const Status status = awaiting ? keeper.awaitManager(*manager, *number)
                          : taking ? keeper.takeFromProgram(
                                *number, *manager, late ? lateManagerSettles : managerSettles)
                                   : keeper.take(*number);
    if (status != Holding && status != Watching) {
        xcb_disconnect(connection);
        return status;
    }

    // The caller waits for this process; a child of it serves the clipboard from now on. The
    // parent leaves without closing the connection, which the child goes on using.
    const pid_t child = ::fork();
    if (child < 0)
        return Failed;
    if (child > 0)
        ::_exit(status);
    ::close(STDIN_FILENO);
    [[maybe_unused]] const int changed = ::chdir("/");
    if (!watching || keeper.watch())
        keeper.serve();
    xcb_disconnect(connection);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    std::fprintf(stderr, "huevane-keeper: not enough memory to hold the text\n");
    return Failed;
}
