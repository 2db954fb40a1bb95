#include "tclipboard.h"

#include "eventwait.h"
#include "keeperprocess.h"
#include "x11handover.h"

#include "errors.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

#if defined(Q_OS_WIN)
#include <ole2.h>
#endif

namespace {

const char cannotOpenClipboard[] = "クリップボードを開くことができません";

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
    return isX11(platform) || isWayland(platform) || platform == u"windows";
}

#if !defined(Q_OS_WIN)
// The keeper takes the text over within milliseconds; a second is ample on a loaded machine,
// and nobody waits longer than that for a window to go.
constexpr int keeperMs = 1000;

void sayCodeLost(const QString &reason)
{
    std::fprintf(
        stderr, "huevane: the copied code could not be kept after exit: %s\n", qPrintable(reason));
}
#endif

} // namespace

TClipboard::~TClipboard() = default;

void TClipboard::setAsText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Huevane::Failure(cannotOpenClipboard);
    clipboard->setText(text, QClipboard::Clipboard);
    if (!ownsClipboard())
        throw Huevane::Failure(cannotOpenClipboard);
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
#if defined(Q_OS_WIN)
    // Renders our data into the clipboard so that it outlives the process.
    if (ownsClipboard())
        OleFlushClipboard();
#else
    const QString platform = QGuiApplication::platformName();
    if (isX11(platform)) {
        const QStringList keeper = clipboardKeeperCommand(platform);
        const X11Clipboard::Outcome outcome
            = X11Clipboard::keepAfterExit(m_lastText, keeper.value(0));
        if (outcome.kind == X11Clipboard::Outcome::Lost)
            sayCodeLost(outcome.reason);
        return;
    }
    if (!ownsClipboard())
        return;
    const QStringList command = clipboardKeeperCommand(platform);
    if (command.isEmpty())
        return;
    const KeeperRun run = runClipboardKeeper(command, m_lastText, keeperMs);
    if (!run.failure.isEmpty()) {
        sayCodeLost(run.failure);
        return;
    }
    if (run.exitCode != 0) {
        sayCodeLost(
            QStringLiteral("%1 failed (exit status %2)").arg(command.first()).arg(run.exitCode));
        return;
    }
    // Wait, briefly, until the keeper has taken the clipboard from us, so that no request for
    // the text falls between our exit and its start.
    processEventsUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 500);
#endif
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
