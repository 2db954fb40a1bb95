// The clipboard object: the copy, and which hand-over keeps the code once we exit.
#include "tclipboard.h"

#include "displayplatform.h"
#include "waylandhandover.h"
#include "x11handover.h"

#include "errors.h"
#include "messages.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TClipboard> &theClipboard()
{
    static std::unique_ptr<TClipboard> clipboard;
    return clipboard;
}

using Desktop::DisplayPlatform;

void sayCodeLost(const QString &reason)
{
    std::fprintf(
        stderr, "huevane: the copied code could not be kept after exit: %s\n", qPrintable(reason));
}

// One line at most for both sides of an Xwayland session. Where the Wayland side kept the text,
// the compositor's bridge serves it to X programs as well.
void reportX11WithWayland(const X11Clipboard::Outcome &x11,
                          const WaylandClipboard::Outcome &wayland)
{
    using Wayland = WaylandClipboard::Outcome;
    const bool x11Lost = x11.kind == X11Clipboard::Outcome::Lost;
    if (wayland.kind == Wayland::Lost && x11Lost)
        sayCodeLost(QStringLiteral("%1; %2").arg(x11.reason, wayland.reason));
    else if (wayland.kind == Wayland::Lost)
        sayCodeLost(QStringLiteral("for Wayland programs: %1").arg(wayland.reason));
    else if (x11Lost && (wayland.kind == Wayland::NotNeeded || !wayland.xServed))
        sayCodeLost(x11.reason);
}

} // namespace

TClipboard::~TClipboard() = default;

void TClipboard::setAsText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Huevane::Failure(Huevane::Messages::cannotOpenClipboard);
    clipboard->setText(text, QClipboard::Clipboard);
    if (!systemServesOurText())
        throw Huevane::Failure(Huevane::Messages::cannotOpenClipboard);
    m_lastText = text;
}

bool TClipboard::systemServesOurText() const
{
    const DisplayPlatform platform = Desktop::displayPlatform();
    if (platform == DisplayPlatform::Other)
        return true;
    // Qt's own answer is what it asked for, not what the X server made of it: the server
    // ignores a request dated before the clipboard's last change.
    if (Desktop::isXClient(platform)) {
        if (const std::optional<bool> owned = X11Clipboard::ownedByUs())
            return *owned;
    }
    return QGuiApplication::clipboard()->ownsClipboard();
}

void TClipboard::keepAfterExit()
{
    const DisplayPlatform platform = Desktop::displayPlatform();
    if (m_lastText.isNull() || platform == DisplayPlatform::Other)
        return;
    if (Desktop::isXClient(platform)) {
        const X11Clipboard::Outcome outcome = X11Clipboard::keepAfterExit(m_lastText);
        // Where another program copied meanwhile, the Wayland side has nothing of ours to keep.
        WaylandClipboard::Outcome wayland{WaylandClipboard::Outcome::NotNeeded, {}};
        if (platform == DisplayPlatform::XInWaylandSession
            && outcome.kind != X11Clipboard::Outcome::Superseded)
            wayland = WaylandClipboard::alsoKeepForWayland(m_lastText, outcome.byKeeper);
        reportX11WithWayland(outcome, wayland);
        return;
    }
    if (!systemServesOurText())
        return;
    const WaylandClipboard::Outcome outcome = WaylandClipboard::keepAfterExit(m_lastText);
    if (outcome.kind == WaylandClipboard::Outcome::Lost)
        sayCodeLost(outcome.reason);
}

TClipboard *Clipboard()
{
    auto &clipboard = theClipboard();
    if (!clipboard)
        clipboard = std::make_unique<TClipboard>();
    return clipboard.get();
}

TClipboard *SetClipboard(TClipboard *clipboard)
{
    TClipboard *previous = theClipboard().release();
    theClipboard().reset(clipboard);
    return previous;
}

void ReleaseClipboard()
{
    if (auto &clipboard = theClipboard()) {
        clipboard->keepAfterExit();
        clipboard.reset();
    }
}
