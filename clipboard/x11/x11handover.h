// The X11 half of keeping a copied text alive after exit.
#pragma once

#include <QString>

#include <optional>

// Every decision is taken on what the X server says, never on Qt's cached idea of who owns the
// clipboard, whose selection events may still be queued when the event loop ends.
namespace X11Clipboard {

// Whether the server names a window of our own connection as the CLIPBOARD owner; nullopt when
// the program does not run on X11.
std::optional<bool> ownedByUs();

struct Outcome
{
    enum Kind {
        Kept,       // a clipboard manager or our keeper serves the text now
        Superseded, // another program copied after us: there was nothing left to keep
        Lost,       // the text is gone; reason says why
    };
    Kind kind = Lost;
    QString reason;
    // Kept by huevane-keeper, which serves the targets keepercontract.h names, and no others.
    bool byKeeper = false;
};

// Hands the text we serve to the running clipboard manager, or where there is none or it does
// not take the text, to huevane-keeper. A manager's word is taken only as far as the server
// bears it out: where it says it saved, the keeper watches it in the background, and takes the
// clipboard back should the manager not serve the text once it has settled.
// Runs before Qt's own clipboard goes, processing events while it waits, since Qt answers the
// manager's requests for our text. Each wait is short and bounded, so closing stays quick
// whatever the other side does, the X server included: when the server stops answering, the
// hand-over is given up and Qt's connection cut, so that Qt's teardown does not wait for it
// either. Once this returns Qt no longer believes it owns the clipboard unless it really does.
Outcome keepAfterExit(const QString &text);

// Where huevane-keeper lives: beside the program in the build tree, and in the installed tree
// in our own directory under libexec.
QString keeperProgram();

} // namespace X11Clipboard
