#pragma once

#include <QString>

// The process's one clipboard object, created on first use.
class TClipboard
{
public:
    virtual ~TClipboard();

    // Replaces everything the clipboard holds with one plain-text item. Throws Huevane::Failure
    // when the clipboard could not be taken, so a code the user believes copied always is.
    virtual void setAsText(const QString &text);

protected:
    // Whether the system now serves our text. A platform fact: where the platform cannot tell
    // (the offscreen platform, for one), the hand-over is taken as done.
    virtual bool holdsText(const QString &text) const;
};

TClipboard *Clipboard();
// Replaces the process's clipboard object and returns the previous one, which the caller then
// owns; nullptr restores the default on the next Clipboard() call.
TClipboard *SetClipboard(TClipboard *clipboard);
