// The Wayland half of keeping a copied text alive after exit.
#pragma once

#include <QString>
#include <QStringList>

// For the program on Wayland, and for the program on X11 inside a Wayland session (Xwayland),
// whose Wayland programs would otherwise lose the text with us on compositors that bridge only
// what X windows they manage hold, or that keep nothing of what an X client leaves behind.
namespace WaylandClipboard {

// wl-copy, as the keeper of the Wayland clipboard once we have gone is started: its command line.
QStringList keeperCommand();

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

// The program runs on X11 with a Wayland session around it, after an X11 hand-over that found
// no newer copy: puts the text on the Wayland side too, unless the compositor keeps it anyway.
// xByKeeper: the X hand-over left the text with huevane-keeper.
Outcome alsoKeepForWayland(const QString &text, bool xByKeeper);

} // namespace WaylandClipboard
