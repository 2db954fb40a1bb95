// Small X clients that put a clipboard owner to the test, for the keeper's end-to-end test and
// its benchmark.
//
// Usage: clipprobe clear          sends the CLIPBOARD owner a forged SelectionClear, as any
//                                 client can with SendEvent
//        clipprobe flood COUNT    asks the CLIPBOARD owner COUNT times for its text as fast as
//                                 the server takes the requests, reading whatever comes back
//                                 but waiting for none of it; prints "sent COUNT answered N"
//        clipprobe burst COUNT    asks the CLIPBOARD owner for its text COUNT times at once, each
//                                 into a property of its own, prints "sent" once the server
//                                 has passed them on, and waits up to 5 s for every answer;
//                                 prints "answered N of COUNT, R refused", exits 2 when some
//                                 got no answer
//        clipprobe burst COUNT take
//                                 the same, and takes the clipboard right after the requests,
//                                 so that they reach the owner together with its loss
//        clipprobe multiple       asks for UTF8_STRING, text/plain, STRING and a target no one
//                                 offers in one MULTIPLE request; prints one line a target,
//                                 "TARGET=TEXT" or "TARGET refused", or "MULTIPLE refused"
//        clipprobe owner NAME     prints the owner of the selection NAME as 0x..., 0x0 for
//                                 none
//        clipprobe paste [MS]     asks once for UTF8_STRING and waits up to MS milliseconds
//                                 (10000 unless told); prints "TEXT in N ms" or "refused in
//                                 N ms", and exits 1 on a refusal, 2 on no answer at all
//
// Exit status 3 when there is no X server, or no owner of CLIPBOARD to put to the test.

#include "xcbsupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t *connection = nullptr;
xcb_atom_t CLIPBOARD, UTF8_STRING, OUR_PROPERTY;

int usage()
{
    std::fprintf(stderr,
                 "usage: clipprobe clear | flood COUNT | burst COUNT [take] | multiple | "
                 "owner NAME | paste [MS]\n");
    return 64;
}

bool number(const char *text, long &value)
{
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text && !*end && value > 0;
}

int forgeClear(xcb_window_t owner)
{
    xcb_selection_clear_event_t clear{};
    clear.response_type = XCB_SELECTION_CLEAR;
    clear.time = XCB_CURRENT_TIME;
    clear.owner = owner;
    clear.selection = CLIPBOARD;
    xcb_send_event(
        connection, 0, owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&clear));
    // A round trip: the server has delivered the event once it answers.
    Xcb::selectionOwner(connection, CLIPBOARD);
    std::printf("sent\n");
    return 0;
}

int flood(xcb_window_t window, long count)
{
    long answered = 0;
    auto drain = [&] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            answered += (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            std::free(event);
        }
    };
    for (long i = 0; i < count; ++i) {
        xcb_convert_selection(
            connection, window, CLIPBOARD, UTF8_STRING, OUR_PROPERTY, XCB_CURRENT_TIME);
        if (i % 512 == 511)
            drain();
    }
    xcb_flush(connection);
    drain();
    std::printf("sent %ld answered %ld\n", count, answered);
    return 0;
}

int burst(xcb_window_t window, long count, bool takeAfter)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (long i = 0; i < count; ++i) {
        const std::string name = "E2E_BURST_" + std::to_string(i);
        cookies.push_back(
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()));
    }
    for (const auto &cookie : cookies) {
        auto atom = Xcb::reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        if (!atom)
            return 3;
        xcb_convert_selection(
            connection, window, CLIPBOARD, UTF8_STRING, atom->atom, XCB_CURRENT_TIME);
    }
    if (takeAfter)
        xcb_set_selection_owner(connection, window, CLIPBOARD, XCB_CURRENT_TIME);
    // A round trip: the server has passed every request on once it answers.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("sent\n");
    std::fflush(stdout);
    long answered = 0;
    long refused = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (answered < count && Clock::now() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                ++answered;
                refused += reinterpret_cast<xcb_selection_notify_event_t *>(event)->property
                           == XCB_NONE;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return 3;
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1, 100);
    }
    std::printf("answered %ld of %ld, %ld refused\n", answered, count, refused);
    return answered == count ? 0 : 2;
}

int paste(xcb_window_t window, long limitMs)
{
    const auto start = Clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    xcb_convert_selection(
        connection, window, CLIPBOARD, UTF8_STRING, OUR_PROPERTY, XCB_CURRENT_TIME);
    xcb_flush(connection);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                std::free(event);
                continue;
            }
            const bool refused
                = reinterpret_cast<xcb_selection_notify_event_t *>(event)->property == XCB_NONE;
            std::free(event);
            if (refused) {
                std::printf("refused in %lld ms\n", static_cast<long long>(elapsedMs()));
                return 1;
            }
            auto property = Xcb::reply(xcb_get_property_reply(
                connection,
                xcb_get_property(
                    connection, 1, window, OUR_PROPERTY, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                nullptr));
            const std::string text
                = property ? std::string(
                      static_cast<const char *>(xcb_get_property_value(property.get())),
                      static_cast<std::size_t>(xcb_get_property_value_length(property.get())))
                           : std::string();
            std::printf("%s in %lld ms\n", text.c_str(), static_cast<long long>(elapsedMs()));
            return 0;
        }
        if (xcb_connection_has_error(connection))
            return 3;
        const long left = limitMs - static_cast<long>(elapsedMs());
        if (left <= 0)
            break;
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(left));
    }
    std::printf("no answer in %ld ms\n", limitMs);
    return 2;
}

// The text of `property` on `window`, deleted once read; nullopt when it is not there.
std::optional<std::string> take(xcb_window_t window, xcb_atom_t property)
{
    auto answer = Xcb::reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    if (!answer || answer->type == XCB_NONE)
        return std::nullopt;
    return std::string(static_cast<const char *>(xcb_get_property_value(answer.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(answer.get())));
}

int multiple(xcb_window_t window)
{
    const char *const names[] = {"UTF8_STRING", "text/plain", "STRING", "E2E_NO_SUCH_TARGET"};
    const xcb_atom_t atomPair = Xcb::internAtom(connection, "ATOM_PAIR");
    const xcb_atom_t list = Xcb::internAtom(connection, "E2E_CLIPPROBE_LIST");
    std::vector<xcb_atom_t> pairs;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        pairs.push_back(Xcb::internAtom(connection, names[i]));
        const std::string property = "E2E_CLIPPROBE_" + std::to_string(i);
        pairs.push_back(Xcb::internAtom(connection, property.c_str()));
    }
    xcb_change_property(connection,
                        XCB_PROP_MODE_REPLACE,
                        window,
                        list,
                        atomPair,
                        32,
                        static_cast<uint32_t>(pairs.size()),
                        pairs.data());
    xcb_convert_selection(connection,
                          window,
                          CLIPBOARD,
                          Xcb::internAtom(connection, "MULTIPLE"),
                          list,
                          XCB_CURRENT_TIME);
    xcb_flush(connection);
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
            std::free(event);
            continue;
        }
        const bool refused
            = reinterpret_cast<xcb_selection_notify_event_t *>(event)->property == XCB_NONE;
        std::free(event);
        if (refused) {
            std::printf("MULTIPLE refused\n");
            return 1;
        }
        auto answer = Xcb::reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 1, window, list, atomPair, 0, 64), nullptr));
        if (!answer || answer->format != 32) {
            std::printf("MULTIPLE gave no list back\n");
            return 1;
        }
        const auto *back = static_cast<const xcb_atom_t *>(xcb_get_property_value(answer.get()));
        const std::size_t count = static_cast<std::size_t>(answer->value_len) / 2;
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const std::optional<std::string> text = i < count && back[2 * i + 1] != XCB_NONE
                                                        ? take(window, pairs[2 * i + 1])
                                                        : std::nullopt;
            if (text)
                std::printf("%s=%s\n", names[i], text->c_str());
            else
                std::printf("%s refused\n", names[i]);
        }
        return 0;
    }
    return 3;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string word = argc > 1 ? argv[1] : "";
    long count = 0;
    long limitMs = 10000;
    if (word == "clear" && argc == 2) {
    } else if (word == "flood" && argc == 3 && number(argv[2], count)) {
    } else if (word == "burst" && (argc == 3 || (argc == 4 && argv[3] == std::string("take")))
               && number(argv[2], count)) {
    } else if (word == "owner" && argc == 3) {
    } else if (word == "multiple" && argc == 2) {
    } else if (word == "paste" && (argc == 2 || (argc == 3 && number(argv[2], limitMs)))) {
    } else {
        return usage();
    }

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "clipprobe: cannot connect to the X server\n");
        return 3;
    }
    if (word == "owner") {
        std::printf("0x%x\n",
                    Xcb::selectionOwner(connection, Xcb::internAtom(connection, argv[2])));
        return 0;
    }
    const xcb_window_t window = Xcb::createHiddenWindow(connection);
    CLIPBOARD = Xcb::internAtom(connection, "CLIPBOARD");
    UTF8_STRING = Xcb::internAtom(connection, "UTF8_STRING");
    OUR_PROPERTY = Xcb::internAtom(connection, "E2E_CLIPPROBE");
    const xcb_window_t owner = Xcb::selectionOwner(connection, CLIPBOARD);
    if (owner == XCB_NONE) {
        std::fprintf(stderr, "clipprobe: nobody owns CLIPBOARD\n");
        return 3;
    }
    if (word == "clear")
        return forgeClear(owner);
    if (word == "flood")
        return flood(window, count);
    if (word == "burst")
        return burst(window, count, argc == 4);
    if (word == "multiple")
        return multiple(window);
    return paste(window, limitMs);
}
