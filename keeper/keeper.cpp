// huevane-keeper TIME: serves the text on its standard input as the X clipboard after the
// program that copied it has gone, until another program takes the clipboard or the X server
// goes away.
//
// TIME is the server timestamp at which the program took the clipboard (0: now). Taking it
// over with that stamp lets any later copy win: the X server ignores an ownership change dated
// before the selection's last change, so a copy another program made in the meantime stays.
//
// The process the caller starts ends as soon as the outcome is known:
//   0   the clipboard is ours; a background process of this session now serves it
//   2   a newer owner holds the clipboard, so there was nothing left to keep
//   1   the clipboard could not be taken (no X server, no memory, ...)
//   64  a wrong command line
#include "xcbsupport.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

enum Status { Holding = 0, Failed = 1, Superseded = 2, Usage = 64 };

struct Atoms
{
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t timestamp = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;
    xcb_atom_t text = XCB_NONE;
    xcb_atom_t textPlainUtf8 = XCB_NONE;
};

std::optional<xcb_timestamp_t> parseTime(const char *argument)
{
    if (!argument || !*argument)
        return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(argument, &end, 10);
    if (errno || *end || argument[0] == '-' || value > UINT32_MAX)
        return std::nullopt;
    return static_cast<xcb_timestamp_t>(value);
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
    // Answers requests until the clipboard is taken from us or the server goes away.
    void serve();

private:
    void internAtoms();
    void answer(const xcb_selection_request_event_t &request);
    void notify(const xcb_selection_request_event_t &request, xcb_atom_t property);
    bool fits(std::size_t bytes) const;

    xcb_connection_t *m_connection;
    std::string m_text;
    xcb_window_t m_window = XCB_NONE;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
    Atoms m_atoms;
};

void Keeper::internAtoms()
{
    static const char *const names[]
        = {"CLIPBOARD", "TARGETS", "TIMESTAMP", "UTF8_STRING", "TEXT", "text/plain;charset=utf-8"};
    xcb_atom_t *const slots[] = {&m_atoms.clipboard,
                                 &m_atoms.targets,
                                 &m_atoms.timestamp,
                                 &m_atoms.utf8String,
                                 &m_atoms.text,
                                 &m_atoms.textPlainUtf8};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(
            m_connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        auto atom = Xcb::reply(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        *slots[i] = atom ? atom->atom : XCB_NONE;
    }
}

Status Keeper::take(xcb_timestamp_t time)
{
    m_window = Xcb::createHiddenWindow(m_connection);
    if (m_window == XCB_NONE)
        return Failed;
    internAtoms();
    if (m_atoms.clipboard == XCB_NONE)
        return Failed;
    // A stamp of our own, so that TIMESTAMP has an answer and stale requests can be told.
    m_time = time != XCB_CURRENT_TIME ? time
                                      : Xcb::serverTime(m_connection, m_window, m_atoms.timestamp);
    if (m_time == XCB_CURRENT_TIME)
        return Failed;

    xcb_set_selection_owner(m_connection, m_window, m_atoms.clipboard, m_time);
    const xcb_window_t owner = Xcb::selectionOwner(m_connection, m_atoms.clipboard);
    if (owner != m_window)
        return owner == XCB_NONE ? Failed : Superseded;
    return Holding;
}

bool Keeper::fits(std::size_t bytes) const
{
    // One ChangeProperty request carries the whole text; its header takes 24 bytes.
    const std::size_t limit = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4;
    return bytes + 24 <= limit;
}

void Keeper::notify(const xcb_selection_request_event_t &request, xcb_atom_t property)
{
    Xcb::notifySelection(m_connection, request, property);
}

void Keeper::answer(const xcb_selection_request_event_t &request)
{
    // Old clients name no property; they get the answer in the target's name.
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    const bool stale = request.time != XCB_CURRENT_TIME && request.time < m_time;
    if (request.selection != m_atoms.clipboard || request.owner != m_window || stale) {
        notify(request, XCB_NONE);
        return;
    }

    auto put = [&](xcb_atom_t type, const std::string &bytes) {
        if (!fits(bytes.size()))
            return false;
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_REPLACE,
                            request.requestor,
                            property,
                            type,
                            8,
                            static_cast<uint32_t>(bytes.size()),
                            bytes.data());
        return true;
    };

    bool answered = false;
    const xcb_atom_t target = request.target;
    if (target == m_atoms.targets) {
        const xcb_atom_t targets[] = {m_atoms.targets,
                                      m_atoms.timestamp,
                                      m_atoms.utf8String,
                                      m_atoms.textPlainUtf8,
                                      XCB_ATOM_STRING,
                                      m_atoms.text};
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_REPLACE,
                            request.requestor,
                            property,
                            XCB_ATOM_ATOM,
                            32,
                            static_cast<uint32_t>(std::size(targets)),
                            targets);
        answered = true;
    } else if (target == m_atoms.timestamp) {
        xcb_change_property(m_connection,
                            XCB_PROP_MODE_REPLACE,
                            request.requestor,
                            property,
                            XCB_ATOM_INTEGER,
                            32,
                            1,
                            &m_time);
        answered = true;
    } else if (target == m_atoms.utf8String || target == m_atoms.textPlainUtf8) {
        answered = put(target, m_text);
    } else if (target == XCB_ATOM_STRING) {
        const std::optional<std::string> latin1 = latin1FromUtf8(m_text);
        answered = latin1 && put(XCB_ATOM_STRING, *latin1);
    } else if (target == m_atoms.text) {
        // TEXT lets the owner choose: Latin-1 where it suffices, UTF-8 otherwise.
        const std::optional<std::string> latin1 = latin1FromUtf8(m_text);
        answered = latin1 ? put(XCB_ATOM_STRING, *latin1) : put(m_atoms.utf8String, m_text);
    }
    notify(request, answered ? property : XCB_NONE);
}

void Keeper::serve()
{
    while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
        bool lost = false;
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            break;
        case XCB_SELECTION_CLEAR:
            lost = reinterpret_cast<xcb_selection_clear_event_t *>(event)->selection
                   == m_atoms.clipboard;
            break;
        default:
            break;
        }
        std::free(event);
        if (lost)
            return;
    }
    // A null event: the connection to the server is gone, and with it the clipboard.
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<xcb_timestamp_t> time = argc == 2 ? parseTime(argv[1]) : std::nullopt;
    if (!time) {
        std::fprintf(stderr, "usage: huevane-keeper TIME < TEXT\n");
        return Usage;
    }
    std::string text;
    if (!readAll(STDIN_FILENO, text))
        return Failed;
    // A server that dies under us must end the keeper through xcb, not kill it with a signal.
    std::signal(SIGPIPE, SIG_IGN);

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return Failed;
    Keeper keeper(connection, std::move(text));
    const Status status = keeper.take(*time);
    if (status != Holding) {
        xcb_disconnect(connection);
        return status;
    }

    // The caller waits for this process; a child of it serves the clipboard from now on. The
    // parent leaves without closing the connection, which the child goes on using.
    const pid_t child = ::fork();
    if (child < 0)
        return Failed;
    if (child > 0)
        ::_exit(Holding);
    ::close(STDIN_FILENO);
    [[maybe_unused]] const int changed = ::chdir("/");
    keeper.serve();
    xcb_disconnect(connection);
    return 0;
}
