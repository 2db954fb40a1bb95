// A display server that is there and does not answer, for hostile.sh:
//   wedge silent   listens as an X display that accepts connections and never replies; prints
//                  the display's name (":N") once it listens, then waits until it is killed.
//   wedge silent PATH   the same on the socket PATH: a Wayland compositor that is stopped, or a
//                  stale nested session's socket; prints PATH once it listens.
//   wedge grab S   grabs the X server on $DISPLAY for S seconds, so that no other client is
//                  served meanwhile; prints "grabbed" once the grab holds.
#include "xcbsupport.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Connections are accepted and held, and nothing is ever sent.
[[noreturn]] void holdForEver(int listener)
{
    for (;;) {
        if (::accept(listener, nullptr, nullptr) < 0)
            ::pause();
    }
}

int silentAt(const char *path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path)
        return 1;
    std::strcpy(address.sun_path, path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0
        || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 16) != 0)
        return 1;
    std::printf("%s\n", path);
    std::fflush(stdout);
    holdForEver(listener);
}

int silent()
{
    // X clients on Linux try the abstract socket of a display first, so nothing appears in
    // /tmp/.X11-unix; numbers from 300 keep clear of the servers the other tests start.
    for (int display = 300; display < 400; ++display) {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (listener < 0)
            return 1;
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const int length = std::snprintf(
            address.sun_path + 1, sizeof address.sun_path - 1, "/tmp/.X11-unix/X%d", display);
        const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(length));
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) == 0
            && ::listen(listener, 16) == 0) {
            std::printf(":%d\n", display);
            std::fflush(stdout);
            holdForEver(listener);
        }
        ::close(listener);
    }
    return 1;
}

int grab(int seconds)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_grab_server(connection);
    // A round trip: once it is answered the grab holds.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("grabbed\n");
    std::fflush(stdout);
    ::sleep(unsigned(seconds));
    xcb_ungrab_server(connection);
    xcb_disconnect(connection);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "silent") == 0)
        return silent();
    if (argc == 3 && std::strcmp(argv[1], "silent") == 0)
        return silentAt(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "grab") == 0)
        return grab(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: wedge silent [PATH] | wedge grab SECONDS\n");
    return 2;
}
