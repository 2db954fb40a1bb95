// A clipboard manager just big enough for the end-to-end tests: it owns CLIPBOARD_MANAGER and,
// when an application asks it to SAVE_TARGETS (the freedesktop clipboard-manager protocol),
// fetches the application's text, takes CLIPBOARD and serves that text from then on.
//
// Usage: clipmanager [MODE]      the manager; MODE says how it meets SAVE_TARGETS:
//          save      fetches the text, takes CLIPBOARD, then says saved (the default)
//          after     fetches the text and says saved, but takes CLIPBOARD only once the window
//                    that asked has gone
//          late      fetches the text, and takes CLIPBOARD and says saved a second later
//          liar      says saved without fetching anything, and takes nothing
//          swap      fetches the text, says saved, then takes CLIPBOARD and serves another text
//          blank     says saved without fetching anything, then takes CLIPBOARD and serves an
//                    empty text
//          drop      fetches the text, takes CLIPBOARD, says saved, and lets CLIPBOARD go as
//                    soon as it has served the text once
//          later MS  fetches the text, takes CLIPBOARD, says saved, serves the text, and from
//                    MS milliseconds after it said saved serves another ("changed") from the
//                    same window, taking nothing anew; a request it reads after that moment
//                    gets the other text, however late it reads it
//          slow      as save, but answers each request for the text 400 ms late
//          tardy     sets about the request 600 ms late, past the asker's wait, then does as
//                    swap
//          refuse    refuses
//          mute      never answers
//          clipman   never answers, and calls itself xfce4-clipman in its WM_CLASS
//        clipmanager copy TEXT   no manager: another program that copies TEXT at the current
//                                time and serves it
//        clipmanager grab SECONDS   no manager: a client that grabs the server, says "grabbed",
//                                   and lets go SECONDS later
//
// It prints "ready" once it owns CLIPBOARD_MANAGER ("owned" once a copy owns CLIPBOARD) and one
// line per thing it does, so that the test can tell a text it saved from one a keeper serves.
// It runs until it is killed.

#include "xcbsupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

using Xcb::reply;

xcb_connection_t *connection = nullptr;
xcb_window_t window = XCB_NONE;

xcb_atom_t atom(const char *name) { return Xcb::internAtom(connection, name); }

xcb_atom_t CLIPBOARD, CLIPBOARD_MANAGER, SAVE_TARGETS, TARGETS, UTF8_STRING, TEXT_PLAIN_UTF8,
    NULL_ATOM, OUR_PROPERTY;

void say(const char *format, const std::string &text = {})
{
    std::printf(format, text.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

// Waits for one event of the given type, dropping none of the others: they are handled after.
xcb_generic_event_t *waitFor(uint8_t type, std::vector<xcb_generic_event_t *> &later)
{
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == type)
            return event;
        later.push_back(event);
    }
    return nullptr;
}

// Asks the CLIPBOARD owner for its text as UTF8_STRING; empty with ok == false on refusal.
std::string fetchText(xcb_timestamp_t time, bool &ok, std::vector<xcb_generic_event_t *> &later)
{
    ok = false;
    xcb_convert_selection(connection, window, CLIPBOARD, UTF8_STRING, OUR_PROPERTY, time);
    xcb_flush(connection);
    auto *event
        = reinterpret_cast<xcb_selection_notify_event_t *>(waitFor(XCB_SELECTION_NOTIFY, later));
    if (!event)
        return {};
    const bool refused = event->property == XCB_NONE;
    std::free(event);
    if (refused)
        return {};
    const auto cookie = xcb_get_property(
        connection, 1, window, OUR_PROPERTY, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20);
    auto property = reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!property)
        return {};
    ok = true;
    return std::string(static_cast<const char *>(xcb_get_property_value(property.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
}

void notify(const xcb_selection_request_event_t &request, xcb_atom_t property)
{
    Xcb::notifySelection(connection, request, property);
}

enum class Mode {
    Save,
    After,
    Late,
    Liar,
    Swap,
    Blank,
    Drop,
    Later,
    Slow,
    Tardy,
    Refuse,
    Mute,
    Clipman,
    Copy,
    Grab
};
Mode mode = Mode::Save;
// In mode later: how long after "saved" the text changes, and when it does.
int laterMs = 0;
std::optional<std::chrono::steady_clock::time_point> changeAt;

bool haveText = false;
// In mode after: the window that asked us to save, whose end we wait for.
xcb_window_t requestor = XCB_NONE;
bool savedOnce = false;
std::string savedText;

void saveTargets(const xcb_selection_request_event_t &request,
                 std::vector<xcb_generic_event_t *> &later)
{
    // Like a manager that meets one save per copy: asked again, before it has taken the
    // clipboard over, it keeps silent.
    if (mode == Mode::Mute || mode == Mode::Clipman || (mode == Mode::After && savedOnce)) {
        say("save ignored");
        return;
    }
    const xcb_atom_t answer = request.property != XCB_NONE ? request.property : request.target;
    // The answer to SAVE_TARGETS is an empty NULL property; the application may then go.
    auto sayDone = [&] {
        xcb_change_property(connection,
                            XCB_PROP_MODE_REPLACE,
                            request.requestor,
                            answer,
                            NULL_ATOM,
                            32,
                            0,
                            nullptr);
        notify(request, answer);
    };
    if (mode == Mode::Liar) {
        sayDone();
        say("said saved");
        return;
    }
    // Another text in place of the one asked for: the current time, so that the server takes
    // it over the application's ownership.
    auto takeWith = [&](const std::string &text, const char *done) {
        savedText = text;
        haveText = true;
        xcb_set_selection_owner(connection, window, CLIPBOARD, XCB_CURRENT_TIME);
        xcb_flush(connection);
        say(done);
    };
    if (mode == Mode::Blank) {
        sayDone();
        takeWith({}, "blanked");
        return;
    }
    if (mode == Mode::Refuse) {
        say("save refused");
        notify(request, XCB_NONE);
        return;
    }
    if (mode == Mode::Tardy)
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    bool ok = false;
    const std::string text = fetchText(request.time, ok, later);
    if (!ok) {
        say("save refused");
        notify(request, XCB_NONE);
        return;
    }
    savedText = text;
    haveText = true;
    if (mode == Mode::After) {
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &events);
        requestor = request.requestor;
        savedOnce = true;
        sayDone();
        say("saved %s", text);
        return;
    }
    if (mode == Mode::Swap || mode == Mode::Tardy) {
        sayDone();
        takeWith("swapped", "swapped");
        return;
    }
    if (mode == Mode::Late)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    // The current time rather than the request's: a stale stamp would make the server ignore
    // us silently, and the test would then blame the application.
    xcb_set_selection_owner(connection, window, CLIPBOARD, XCB_CURRENT_TIME);
    // Counted from before the answer leaves, so that whoever acts on the answer acts later.
    if (mode == Mode::Later)
        changeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(laterMs);
    sayDone();
    say("saved %s", text);
}

// In mode later, once its moment has come: the text changes before anything else is answered.
void changeWhenDue()
{
    if (changeAt && std::chrono::steady_clock::now() >= *changeAt) {
        changeAt.reset();
        savedText = "changed";
        say("changed");
    }
}

// The next event; while a change is due, the wait ends at its moment to make it.
xcb_generic_event_t *nextEvent()
{
    while (changeAt) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            return event;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            *changeAt - std::chrono::steady_clock::now());
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (left.count() > 0)
            ::poll(&readable, 1, int(left.count()) + 1);
        changeWhenDue();
    }
    return xcb_wait_for_event(connection);
}

void serve(const xcb_selection_request_event_t &request)
{
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    if (!haveText) {
        notify(request, XCB_NONE);
    } else if (request.target == TARGETS) {
        const xcb_atom_t targets[] = {TARGETS, UTF8_STRING, TEXT_PLAIN_UTF8, XCB_ATOM_STRING};
        xcb_change_property(connection,
                            XCB_PROP_MODE_REPLACE,
                            request.requestor,
                            property,
                            XCB_ATOM_ATOM,
                            32,
                            4,
                            targets);
        notify(request, property);
    } else if (request.target == UTF8_STRING || request.target == TEXT_PLAIN_UTF8
               || request.target == XCB_ATOM_STRING) {
        if (mode == Mode::Slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        xcb_change_property(connection,
                            XCB_PROP_MODE_REPLACE,
                            request.requestor,
                            property,
                            request.target,
                            8,
                            static_cast<uint32_t>(savedText.size()),
                            savedText.data());
        // Let go in the same batch as the answer, ahead of it: the server carries out one
        // client's requests in order, so whoever reads the answer and then asks who owns the
        // clipboard finds nobody, however long this process waits for a processor between.
        if (mode == Mode::Drop)
            xcb_set_selection_owner(connection, XCB_NONE, CLIPBOARD, XCB_CURRENT_TIME);
        notify(request, property);
        say("served %s", savedText);
        if (mode == Mode::Drop)
            say("dropped");
    } else {
        notify(request, XCB_NONE);
    }
}

void handle(xcb_generic_event_t *event, std::vector<xcb_generic_event_t *> &later)
{
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST: {
        const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
        if (request.selection == CLIPBOARD_MANAGER && request.target == SAVE_TARGETS)
            saveTargets(request, later);
        else if (request.selection == CLIPBOARD)
            serve(request);
        else
            notify(request, XCB_NONE);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto &destroyed = *reinterpret_cast<xcb_destroy_notify_event_t *>(event);
        if (requestor != XCB_NONE && destroyed.window == requestor) {
            requestor = XCB_NONE;
            savedOnce = false;
            xcb_set_selection_owner(connection, window, CLIPBOARD, XCB_CURRENT_TIME);
            xcb_flush(connection);
            say("took over");
        }
        break;
    }
    case XCB_SELECTION_CLEAR: {
        const auto &clear = *reinterpret_cast<xcb_selection_clear_event_t *>(event);
        if (clear.selection == CLIPBOARD) {
            haveText = false;
            savedText.clear();
            say("lost the clipboard");
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::string word = argc > 1 ? argv[1] : "save";
    const struct
    {
        const char *word;
        Mode mode;
    } managers[] = {{"save", Mode::Save},
                    {"after", Mode::After},
                    {"late", Mode::Late},
                    {"liar", Mode::Liar},
                    {"swap", Mode::Swap},
                    {"blank", Mode::Blank},
                    {"drop", Mode::Drop},
                    {"slow", Mode::Slow},
                    {"tardy", Mode::Tardy},
                    {"refuse", Mode::Refuse},
                    {"mute", Mode::Mute},
                    {"clipman", Mode::Clipman}};
    bool known = false;
    for (const auto &manager : managers) {
        if (word == manager.word && argc <= 2) {
            mode = manager.mode;
            known = true;
        }
    }
    if (word == "copy" && argc == 3) {
        mode = Mode::Copy;
        savedText = argv[2];
        haveText = true;
        known = true;
    }
    if (word == "later" && argc == 3) {
        mode = Mode::Later;
        laterMs = std::atoi(argv[2]);
        known = laterMs > 0;
    }
    int grabSeconds = 0;
    if (word == "grab" && argc == 3) {
        mode = Mode::Grab;
        grabSeconds = std::atoi(argv[2]);
        known = grabSeconds > 0;
    }
    if (!known) {
        std::fprintf(
            stderr,
            "usage: clipmanager [save | after | late | liar | swap | blank | drop | later MS | "
            "slow | tardy | refuse | mute | clipman] | copy TEXT | grab SECONDS\n");
        return 64;
    }

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "clipmanager: cannot connect to the X server\n");
        return 2;
    }
    if (mode == Mode::Grab) {
        xcb_grab_server(connection);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        say("grabbed");
        std::this_thread::sleep_for(std::chrono::seconds(grabSeconds));
        xcb_ungrab_server(connection);
        xcb_disconnect(connection);
        return 0;
    }
    window = Xcb::createHiddenWindow(connection);
    if (mode == Mode::Clipman) {
        const char wmClass[] = "xfce4-clipman\0Xfce4-clipman";
        xcb_change_property(connection,
                            XCB_PROP_MODE_REPLACE,
                            window,
                            XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING,
                            8,
                            sizeof wmClass,
                            wmClass);
    }

    CLIPBOARD = atom("CLIPBOARD");
    CLIPBOARD_MANAGER = atom("CLIPBOARD_MANAGER");
    SAVE_TARGETS = atom("SAVE_TARGETS");
    TARGETS = atom("TARGETS");
    UTF8_STRING = atom("UTF8_STRING");
    TEXT_PLAIN_UTF8 = atom("text/plain;charset=utf-8");
    NULL_ATOM = atom("NULL");
    OUR_PROPERTY = atom("E2E_CLIPMANAGER");

    const bool copies = mode == Mode::Copy;
    const xcb_atom_t selection = copies ? CLIPBOARD : CLIPBOARD_MANAGER;
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    if (Xcb::selectionOwner(connection, selection) != window) {
        std::fprintf(stderr, "clipmanager: another program owns the selection\n");
        return 3;
    }
    say(copies ? "owned" : "ready");

    std::vector<xcb_generic_event_t *> later;
    for (;;) {
        xcb_generic_event_t *event = nullptr;
        if (!later.empty()) {
            event = later.front();
            later.erase(later.begin());
        } else {
            event = nextEvent();
        }
        if (!event)
            break;
        changeWhenDue();
        handle(event, later);
        std::free(event);
    }
    return 0;
}
