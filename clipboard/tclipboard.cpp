// The clipboard object: the copy, and which hand-over keeps the code once we exit.
#include "tclipboard.h"

#include "eventwait.h"
#include "keeperprocess.h"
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

bool isX11(const QString &platform) { return platform == u"xcb"; }

bool isWayland(const QString &platform) { return platform.startsWith(u"wayland"); }

bool platformReportsOwnership()
{
    const QString platform = QGuiApplication::platformName();
    return isX11(platform) || isWayland(platform);
}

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
    if (!ownsClipboard())
        throw Huevane::Failure(Huevane::Messages::cannotOpenClipboard);
    m_lastText = text;
}

bool TClipboard::ownsClipboard() const
{
    if (!platformReportsOwnership())
        return true;
    // Qt's own answer is what it asked for, not what the X server made of it: the server
    // ignores a request dated before the clipboard's last change.
    if (isX11(QGuiApplication::platformName())) {
        if (const std::optional<bool> owned = X11Clipboard::ownedByUs())
            return *owned;
    }
    return QGuiApplication::clipboard()->ownsClipboard();
}

void TClipboard::keepAfterExit()
{
    if (m_lastText.isNull() || !platformReportsOwnership())
        return;
    const QString platform = QGuiApplication::platformName();
    if (isX11(platform)) {
        const QStringList keeper = clipboardKeeperCommand(platform);
        const X11Clipboard::Outcome outcome
            = X11Clipboard::keepAfterExit(m_lastText, keeper.value(0));
        reportX11WithWayland(
            outcome,
            WaylandClipboard::alsoKeepForWayland(
                m_lastText, outcome.kind == X11Clipboard::Outcome::Superseded, outcome.byKeeper));
        return;
    }
    if (!ownsClipboard())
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
