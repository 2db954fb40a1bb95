// The compositor at WAYLAND_DISPLAY asked on its socket: a bounded connect and two round trips.
#pragma once

#include <optional>
#include <string>

// Spoken on the socket itself rather than through libwayland: its connect blocks on a
// compositor whose queue of new connections is full, it prints what it cannot use, and a start
// on X then loads nothing of Wayland.
namespace CompositorSocket {

// Where a client of WAYLAND_DISPLAY connects: the name itself when it is a path, otherwise the
// name in XDG_RUNTIME_DIR. Empty when there is no such name, or it cannot be a socket's (too
// long for one, a relative name without a runtime directory).
std::string displayPath();

// What a compositor offers that matters to the program, from its registry.
struct Globals
{
    // A data-control manager: the clipboard can be set and read without a window.
    bool dataControl = false;
    // mutter's shell integration: mutter keeps the clipboard's text when its owner goes.
    bool keepsSelection = false;
    // xdg-decoration: the compositor draws the frames of the windows that ask it to.
    bool decoratesWindows = false;
};

// Connects to `path` without waiting for a listener that is behind, asks for the registry and a
// sync, reads whole messages until that sync is done, and then once more with a second sync,
// which anything the compositor sent after its first answer comes before. All within `ms`.
// Nothing for any other end: nobody listening, a full queue, a closed connection, a message
// that is not what a compositor sends a new client, an error, silence, or a registry without
// wl_compositor, on which no window can be made.
std::optional<Globals> ask(const std::string &path, int ms);

// The session's compositor, for the window's frame and the clipboard's hand-over alike: what
// ask() finds at displayPath() within a short bound. Nothing where none answers, or where the
// start found the one there unusable (rememberUnusable).
std::optional<Globals> probe();

// What the start learnt, for the rest of the run: a compositor that failed its probe is not
// asked again at exit, where waiting on it would only delay the close.
void rememberUnusable();
bool foundUnusable();

} // namespace CompositorSocket
