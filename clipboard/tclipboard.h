// The program's clipboard: the copied code, and keeping it pasteable after exit.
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
    virtual bool systemServesOurText() const;

private:
    QString m_lastText;
};

TClipboard *Clipboard();
// Replaces the process's clipboard object and returns the previous one, which the caller then
// owns; nullptr restores the default on the next Clipboard() call.
TClipboard *SetClipboard(TClipboard *clipboard);
// The end of the program: lets the clipboard object keep the exported text, if there was one.
void ReleaseClipboard();
