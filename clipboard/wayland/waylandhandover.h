// The Wayland half of keeping a copied text alive after exit.
#pragma once

#include <QString>

// For the program on Wayland, and for the program on X11 inside a Wayland session (Xwayland),
// whose Wayland programs would otherwise lose the text with us on compositors that bridge only
// what X windows they manage hold, or that keep nothing of what an X client leaves behind.
namespace WaylandClipboard {

// What the session's compositor offers that decides how the text can be kept.
struct Compositor
{
    // Whether a compositor answered at all, within a short bound.
    bool reachable = false;
    // A data-control manager lets a client set and read the clipboard without a window or the
    // keyboard focus: wl-copy and a read-back then need nothing from the user.
    bool dataControl = false;
    // The compositor keeps the last copied text itself when its owner goes, and has no
    // data-control: a keeper there would wait for a keyboard focus it may never get (with the
    // overview open, say), and is not needed.
    bool keepsSelection = false;
    // The compositor draws the frames of the windows that ask it to (xdg-decoration); without,
    // a window draws its own title bar or has none.
    bool decoratesWindows = false;
};

// Asks the compositor named by WAYLAND_DISPLAY which globals it offers; bounded in time. One
// that the start found unusable is not asked again.
Compositor probe();

struct Outcome
{
    enum Kind {
        Kept,      // a keeper serves the text on the Wayland side, or the compositor keeps it
        NotNeeded, // there is no Wayland session, or no text of ours left to keep
        Lost,      // reason says why
    };
    Kind kind = Lost;
    QString reason;
    // After alsoKeepForWayland: whether someone, the compositor's bridge for one, owns the X
    // clipboard once the text is on the Wayland side.
    bool xServed = false;
};

// The program runs on Wayland and still owns the clipboard: hands the text to wl-copy, and
// believes it kept only when the clipboard has left us and, where the compositor lets us read
// it, holds our text.
Outcome keepAfterExit(const QString &text);

// The program runs on X11 with a Wayland session around it, after the X11 hand-over: puts the
// text on the Wayland side too, unless another program copied meanwhile (xSuperseded) or the
// compositor keeps it anyway. xByKeeper: the X hand-over left the text with huevane-keeper.
Outcome alsoKeepForWayland(const QString &text, bool xSuperseded, bool xByKeeper);

} // namespace WaylandClipboard
