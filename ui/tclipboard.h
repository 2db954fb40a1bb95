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
    // text we serve would otherwise die with us. Where the desktop runs a clipboard manager Qt
    // hands the text over itself; where none runs, a keeper process serves it until another
    // program takes the clipboard. Does nothing when the clipboard is no longer ours.
    virtual void keepAfterExit();

protected:
    // Whether the system now serves our text. A platform fact: where the platform cannot tell
    // (the offscreen platform, for one), the hand-over is taken as done.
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
// empty where the platform keeps clipboard contents itself or none is known.
QStringList clipboardKeeperCommand(const QString &platformName);
