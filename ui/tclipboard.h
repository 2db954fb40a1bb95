#pragma once

#include <QString>
#include <QStringList>

// The process's one clipboard object, created on first use.
class TClipboard
{
public:
    virtual ~TClipboard();

    // Replaces everything the clipboard holds with one plain-text item. Throws Huevane::Failure
    // when the clipboard could not be taken, so a code the user believes copied always is.
    virtual void setAsText(const QString &text);

    // Called once as the program ends, while the event loop's application still exists: the
    // text we serve would otherwise die with us. On X11 the text goes to the desktop's
    // clipboard manager, or, where none runs or it does not take the text, to a keeper process
    // that serves it until another program takes the clipboard; on Wayland a keeper serves it.
    // Does nothing when the clipboard is no longer ours, and says in one line on stderr when
    // the text could not be kept. Never waits long, whatever the other side does.
    virtual void keepAfterExit();

protected:
    // Whether the system now serves our text. A platform fact, asked of the X server on X11;
    // where the platform cannot tell (the offscreen platform, for one), the hand-over is taken
    // as done.
    virtual bool ownsClipboard() const;

private:
    QString m_lastText;
};

TClipboard *Clipboard();
// Replaces the process's clipboard object and returns the previous one, which the caller then
// owns; nullptr restores the default on the next Clipboard() call.
TClipboard *SetClipboard(TClipboard *clipboard);
// The end of the program: lets the clipboard object keep the exported text, if there was one.
void ReleaseClipboard();

// The command line of the keeper that serves a text after we exit, for the platform we run on;
// empty where the platform keeps clipboard contents itself or none is known. On X11 it is our
// own huevane-keeper, found beside the program or in its installed place, and the X11 hand-over
// adds the clipboard's date to it.
QStringList clipboardKeeperCommand(const QString &platformName);

// How a keeper process ended. failure is empty when it read the text and ended by itself within
// the time given, with exitCode its status; otherwise it says, for the user, what went wrong.
struct KeeperRun
{
    int exitCode = -1;
    QString failure;
};

// Starts the keeper with the argument list `command` (never through a shell), in a session of
// its own so that closing our terminal does not end it, with its output on /dev/null so that it
// holds no pipe of ours open, and hands it `text` on its standard input. Waits at most
// timeoutMs for it to end, and ends it when it takes longer.
KeeperRun runClipboardKeeper(const QStringList &command, const QString &text, int timeoutMs);
