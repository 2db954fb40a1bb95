// The few X requests, over plain xcb, that the program, keeper, test peers and probe all make.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Xcb {

// xcb hands each reply over as malloc'd memory that the caller frees.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> reply(T *pointer) { return Reply<T>(pointer, &std::free); }

// One atom to intern, and where its value goes.
struct AtomSlot
{
    const char *name;
    xcb_atom_t *atom;
};

// Interns every atom of `wanted` in one round trip: all requests go out before the first reply
// is read. `replyOf` turns a cookie into its reply: xcb's blocking wait by default, a bounded
// one where the server may stop answering. An atom the server did not give is XCB_NONE; the
// result says whether every one was given.
template<std::size_t N, typename ReplyOf>
bool internAtoms(xcb_connection_t *connection, const AtomSlot (&wanted)[N], ReplyOf replyOf)
{
    xcb_intern_atom_cookie_t cookies[N];
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<uint16_t>(std::strlen(wanted[i].name)), wanted[i].name);
    bool all = true;
    for (std::size_t i = 0; i < N; ++i) {
        auto answer = replyOf(cookies[i]);
        *wanted[i].atom = answer ? answer->atom : XCB_NONE;
        all = all && *wanted[i].atom != XCB_NONE;
    }
    return all;
}

template<std::size_t N> bool internAtoms(xcb_connection_t *connection, const AtomSlot (&wanted)[N])
{
    return internAtoms(connection, wanted, [connection](xcb_intern_atom_cookie_t cookie) {
        return reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    });
}

inline xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_atom_t atom = XCB_NONE;
    const AtomSlot wanted[] = {{name, &atom}};
    internAtoms(connection, wanted);
    return atom;
}

inline xcb_window_t selectionOwner(xcb_connection_t *connection, xcb_atom_t selection)
{
    auto answer = reply(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return answer ? answer->owner : XCB_NONE;
}

// An unmapped 1x1 window to own a selection by. It reports changes of its own properties, which
// is how a client learns the server's time. XCB_NONE when the server has no screen.
inline xcb_window_t createHiddenWindow(xcb_connection_t *connection)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return XCB_NONE;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection,
                      XCB_COPY_FROM_PARENT,
                      window,
                      screen->root,
                      0,
                      0,
                      1,
                      1,
                      0,
                      XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK,
                      &events);
    return window;
}

// Asks for the server's time by an empty append to `property` of `window`, a window of ours
// made by createHiddenWindow(); the change's notification carries the time. Only for a
// connection that waits for nothing else: events that come first are dropped.
// XCB_CURRENT_TIME when the connection is gone.
inline xcb_timestamp_t
serverTime(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_change_property(
        connection, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection);
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const bool change = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t time
            = change ? reinterpret_cast<xcb_property_notify_event_t *>(event)->time : 0;
        std::free(event);
        if (change)
            return time;
    }
    return XCB_CURRENT_TIME;
}

// An owner's answer to a conversion request, left in the output buffer so that a batch of
// answers goes out as one: `property` holds the result, XCB_NONE refuses. Request is the
// request event or anything with its time, requestor, selection and target.
template<typename Request>
void queueSelectionNotify(xcb_connection_t *connection, const Request &request, xcb_atom_t property)
{
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request.time;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.property = property;
    xcb_send_event(connection,
                   0,
                   request.requestor,
                   XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&answer));
}

// The same answer, sent at once.
inline void notifySelection(xcb_connection_t *connection,
                            const xcb_selection_request_event_t &request,
                            xcb_atom_t property)
{
    queueSelectionNotify(connection, request, property);
    xcb_flush(connection);
}

} // namespace Xcb
