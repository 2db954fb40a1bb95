// Keeping the copied text on Wayland after exit: wl-copy, and the read-back.
#include "waylandhandover.h"

#include "compositorsocket.h"
#include "eventwait.h"
#include "keepercontract.h"
#include "keeperprocess.h"
#include "x11handover.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

#if defined(HUEVANE_HAVE_XCB)
#include "xcbsupport.h"

#include <QtGui/qguiapplication_platform.h>
#endif

namespace WaylandClipboard {

namespace {

// wl-copy reads the text and puts its server in the background at once; a second is ample.
constexpr int keeperMs = 1000;
// Its background server takes the clipboard a few milliseconds after wl-copy has ended.
constexpr int takeOverMs = 500;
// A read of what the compositor already offers takes milliseconds; a compositor that still
// offers a text whose X owner has gone (KWin) keeps the reader waiting instead, and then a
// keeper of ours serves it.
constexpr int offeredMs = 150;
const char utf8Text[] = "text/plain;charset=utf-8";

// What wl-paste prints when run with `arguments` (empty when the clipboard holds no text, or
// none of the type asked for); nullopt when it cannot tell: not installed, not runnable, or no
// answer in time.
std::optional<QByteArray> runPaste(const QStringList &arguments, int timeoutMs)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("wl-paste"));
    if (program.isEmpty() || timeoutMs <= 0)
        return std::nullopt;
    QProcess paste;
    paste.setProgram(program);
#if defined(Q_OS_UNIX)
    // A group of its own, so that a wl-paste that hangs is ended with what it started.
    paste.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    paste.setArguments(arguments);
    paste.setStandardInputFile(QProcess::nullDevice());
    paste.setStandardErrorFile(QProcess::nullDevice());
    paste.start(QIODevice::ReadOnly);
    // The events go on meanwhile: the compositor may fetch the text from our own X window to
    // answer wl-paste, and a blocking wait would leave that request unanswered.
    if (!processEventsUntil([&] { return paste.state() == QProcess::NotRunning; }, timeoutMs)) {
        endProcessGroup(paste);
        return std::nullopt;
    }
    if (paste.error() == QProcess::FailedToStart || paste.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    // It ran, and found nothing ("Nothing is copied", another type only).
    if (paste.exitCode() != 0)
        return QByteArray();
    return paste.readAllStandardOutput();
}

// What wl-paste gives as the clipboard's text now.
std::optional<QByteArray> pasted(int timeoutMs)
{
    return runPaste(
        {QStringLiteral("--no-newline"), QStringLiteral("--type"), QString::fromLatin1(utf8Text)},
        timeoutMs);
}

// Whether the compositor's offer names a type that huevane-keeper does not serve: then it is
// no bridge of the keeper's clipboard, but an offer left from before the hand-over. KWin keeps
// offering our own X window's types (SAVE_TARGETS among them) once the keeper has the X
// clipboard, and a read of that offer never ends. Listing the types reads no data, so it
// answers at once. Where it cannot be told, the offer is read.
bool offersBeyondKeeper(int timeoutMs)
{
    const std::optional<QByteArray> listed = runPaste({QStringLiteral("--list-types")}, timeoutMs);
    if (!listed)
        return false;
    for (const QByteArray &type : listed->split('\n')) {
        if (type.isEmpty())
            continue;
        const auto &served = ClipboardKeeper::targets;
        if (std::find(std::begin(served), std::end(served), type) == std::end(served))
            return true;
    }
    return false;
}

enum class ReadBack {
    Holds,     // the clipboard reads back the text
    Differs,   // it was read, and holds something else
    CannotRead // no read could be made: no wl-paste, or none that answers in time
};

// Whether, within the time left, the Wayland clipboard comes to hold `text`, read back as any
// other program would read it, while the X server no longer names our own window as its owner
// (a bridge would otherwise read our text from us). Only where data-control lets wl-paste read
// without the focus. A read that cannot be made says nothing of the text, either way.
ReadBack readBack(const QString &text, const QDeadlineTimer &deadline)
{
    const QByteArray want = text.toUtf8();
    ReadBack result = ReadBack::CannotRead;
    bool ours = false;
    processEventsUntil(
        [&] {
            ours = X11Clipboard::ownedByUs() == true;
            if (ours || deadline.hasExpired())
                return false;
            const std::optional<QByteArray> got = pasted(int(deadline.remainingTime()));
            if (got && *got == want)
                result = ReadBack::Holds;
            else if (got)
                result = ReadBack::Differs;
            // A read that timed out after others that found another text leaves those standing.
            return result == ReadBack::Holds || !got;
        },
        int(deadline.remainingTime()));
    // Our own X window still serves the text: nothing has taken it from us.
    if (ours && result != ReadBack::Holds)
        return ReadBack::Differs;
    return result;
}

#if defined(HUEVANE_HAVE_XCB)
xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

// The window that owns the X clipboard now, as the server says; XCB_NONE (0) for nobody, or
// without X.
quint32 xClipboardOwner()
{
#if defined(HUEVANE_HAVE_XCB)
    if (xcb_connection_t *x = xConnection()) {
        static const xcb_atom_t clipboard = Xcb::internAtom(x, "CLIPBOARD");
        return Xcb::selectionOwner(x, clipboard);
    }
#endif
    return 0;
}

Outcome runWlCopy(const QString &text)
{
    const QStringList command = keeperCommand();
    const KeeperRun run = runClipboardKeeper(command, text, keeperMs);
    if (!run.failure.isEmpty())
        return {Outcome::Lost, run.failure};
    if (run.exitCode != 0)
        return {
            Outcome::Lost,
            QStringLiteral("%1 failed (exit status %2)").arg(command.first()).arg(run.exitCode)};
    return {Outcome::Kept, {}};
}

Outcome notTaken()
{
    return {Outcome::Lost, QStringLiteral("wl-copy ended but did not take the clipboard")};
}

} // namespace

QStringList keeperCommand()
{
    return {QStringLiteral("wl-copy"), QStringLiteral("--type"), QString::fromLatin1(utf8Text)};
}

Outcome keepAfterExit(const QString &text)
{
    const std::optional<CompositorSocket::Globals> compositor = CompositorSocket::probe();
    // Data-control lets wl-copy and a read-back work without a window or the keyboard focus.
    const bool dataControl = compositor && compositor->dataControl;
    // A compositor that keeps the text itself and has no data-control: a keeper there would
    // wait for a keyboard focus it may never get (with the overview open, say), and is not
    // needed.
    if (compositor && compositor->keepsSelection && !dataControl)
        return {Outcome::Kept, {}};
    const Outcome copied = runWlCopy(text);
    if (copied.kind != Outcome::Kept)
        return copied;
    const QDeadlineTimer deadline(takeOverMs);
    // The compositor cancels our source once the keeper's replaces it, whether or not we have
    // the focus.
    if (!processEventsUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); },
                            int(deadline.remainingTime())))
        return notTaken();
    // Where the read-back cannot be made, what is known stands: the keeper took the clipboard
    // from us.
    if (dataControl && readBack(text, deadline) == ReadBack::Differs)
        return notTaken();
    return {Outcome::Kept, {}};
}

Outcome alsoKeepForWayland(const QString &text, bool xByKeeper)
{
    const std::optional<CompositorSocket::Globals> compositor = CompositorSocket::probe();
    // WAYLAND_DISPLAY may be a stale leftover in an X session; then X is all there is. Without
    // data-control (weston, mutter) the compositor offers Wayland programs whatever the X
    // clipboard's owner serves, and a keeper of ours would wait for a keyboard focus it may
    // not get: the X hand-over alone decides.
    if (!compositor || !compositor->dataControl)
        return {Outcome::NotNeeded, {}};
    // Where the X hand-over left the text with another X client and the compositor already
    // offers it to Wayland programs from there, a second keeper would only take the X
    // clipboard from the first, and some bridges serve X programs worse than an X owner does.
    // Both looks share one bound.
    const QDeadlineTimer offered(offeredMs);
    if (xClipboardOwner() != 0 && X11Clipboard::ownedByUs() == false
        && !(xByKeeper && offersBeyondKeeper(int(offered.remainingTime())))
        && pasted(int(offered.remainingTime())) == std::optional<QByteArray>(text.toUtf8()))
        return {Outcome::Kept, {}, true};
    // Otherwise (a compositor that bridges only the X windows it manages, or an X hand-over
    // that left the text with us) wl-copy serves the Wayland side, and the compositor's bridge
    // the X side.
    const Outcome copied = runWlCopy(text);
    if (copied.kind != Outcome::Kept)
        return copied;
    if (readBack(text, QDeadlineTimer(takeOverMs)) == ReadBack::Differs)
        return notTaken();
    return {Outcome::Kept, {}, xClipboardOwner() != 0};
}

} // namespace WaylandClipboard
