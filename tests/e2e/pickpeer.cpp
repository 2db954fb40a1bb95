// Other X clients for the pick's and the paste's end-to-end tests:
//   pickpeer picture X Y W H LEFT RIGHT   an unmanaged window at (X,Y), W x H, its left half
//                                         the colour LEFT and its right half RIGHT (RRGGBB, a
//                                         24-bit TrueColor screen); prints "shown" once it is
//                                         on the screen
//   pickpeer grab                         holds the pointer grabbed on the root (the keyboard
//                                         stays free, for the keys that start a pick); prints
//                                         "grabbed" once it is held
//   pickpeer held                         exits 0 when another client holds the pointer
//                                         grabbed, 1 when no one does (it lets go at once),
//                                         2 when the server refuses a grab for another reason
//   pickpeer mute                         owns CLIPBOARD and never answers a request for it;
//                                         prints "owned", then one line a request it ignores
// Each but "held" runs until it is killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_connection_t *connection = nullptr;
xcb_screen_t *screen = nullptr;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A round trip: every request before it has been carried out.
void sync()
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

int picture(int x, int y, int width, int height, uint32_t left, uint32_t right)
{
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection,
                      XCB_COPY_FROM_PARENT,
                      window,
                      screen->root,
                      int16_t(x),
                      int16_t(y),
                      uint16_t(width),
                      uint16_t(height),
                      0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    bool shown = false;
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_EXPOSE) {
            const xcb_rectangle_t halves[]
                = {{0, 0, uint16_t(width / 2), uint16_t(height)},
                   {int16_t(width / 2), 0, uint16_t(width - width / 2), uint16_t(height)}};
            xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &left);
            xcb_poly_fill_rectangle(connection, window, gc, 1, &halves[0]);
            xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &right);
            xcb_poly_fill_rectangle(connection, window, gc, 1, &halves[1]);
            sync();
            if (!shown)
                say("shown");
            shown = true;
        }
        std::free(event);
    }
    return 1;
}

xcb_grab_pointer_reply_t *grabPointer()
{
    return xcb_grab_pointer_reply(connection,
                                  xcb_grab_pointer(connection,
                                                   0,
                                                   screen->root,
                                                   XCB_EVENT_MASK_BUTTON_PRESS,
                                                   XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC,
                                                   XCB_NONE,
                                                   XCB_NONE,
                                                   XCB_CURRENT_TIME),
                                  nullptr);
}

int held()
{
    xcb_grab_pointer_reply_t *pointer = grabPointer();
    const int status = pointer ? pointer->status : -1;
    std::free(pointer);
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        sync();
        return 1;
    }
    if (status == XCB_GRAB_STATUS_ALREADY_GRABBED)
        return 0;
    std::fprintf(stderr, "pickpeer: the grab was refused with status %d\n", status);
    return 2;
}

int grab()
{
    xcb_grab_pointer_reply_t *pointer = grabPointer();
    const bool held = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    if (!held)
        return 1;
    say("grabbed");
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection))
        std::free(event);
    return 0;
}

int mute()
{
    const char name[] = "CLIPBOARD";
    auto atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return 1;
    const xcb_atom_t clipboard = atom->atom;
    std::free(atom);
    const xcb_window_t window = xcb_generate_id(connection);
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
                      0,
                      nullptr);
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    auto owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned)
        return 1;
    say("owned");
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            say("ignored a request");
        std::free(event);
    }
    return 0;
}

uint32_t rgb(const char *text) { return uint32_t(std::strtoul(text, nullptr, 16)); }

} // namespace

int main(int argc, char **argv)
{
    const std::string word = argc > 1 ? argv[1] : "";
    const bool known = (word == "picture" && argc == 8) || (word == "grab" && argc == 2)
                       || (word == "held" && argc == 2) || (word == "mute" && argc == 2);
    if (!known) {
        std::fprintf(stderr, "usage: pickpeer picture X Y W H LEFT RIGHT | grab | held | mute\n");
        return 64;
    }
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (word == "picture")
        return picture(std::atoi(argv[2]),
                       std::atoi(argv[3]),
                       std::atoi(argv[4]),
                       std::atoi(argv[5]),
                       rgb(argv[6]),
                       rgb(argv[7]));
    if (word == "grab")
        return grab();
    if (word == "held")
        return held();
    return mute();
}
