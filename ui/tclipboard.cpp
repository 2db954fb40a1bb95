#include "tclipboard.h"

#include "eventwait.h"
#include "failure.h"
#include "x11handover.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

#if defined(Q_OS_WIN)
#include <ole2.h>
#endif
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

const char16_t cannotOpenClipboard[] = u"クリップボードを開くことができません";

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

// Where huevane-keeper lives: beside the program in the build tree, and in the installed tree
// in our own directory under libexec.
QString x11KeeperProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    const QString beside = here.filePath(QStringLiteral("huevane-keeper"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(here.filePath(QStringLiteral(HUEVANE_KEEPER_FROM_BINDIR)
                                         + QStringLiteral("/huevane-keeper")));
}

} // namespace

TClipboard::~TClipboard() = default;

void TClipboard::setAsText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Huevane::Failure(QString::fromUtf16(cannotOpenClipboard));
    clipboard->setText(text, QClipboard::Clipboard);
    if (!ownsClipboard())
        throw Huevane::Failure(QString::fromUtf16(cannotOpenClipboard));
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

QStringList clipboardKeeperCommand(const QString &platformName)
{
    if (isX11(platformName))
        return {x11KeeperProgram()};
    if (isWayland(platformName))
        return {QStringLiteral("wl-copy"),
                QStringLiteral("--type"),
                QStringLiteral("text/plain;charset=utf-8")};
    return {};
}

KeeperRun runClipboardKeeper(const QStringList &command, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QString name = QFileInfo(command.value(0)).fileName();
    const QString program
        = command.value(0).contains(u'/')
              ? (QFileInfo(command.first()).isExecutable() ? command.first() : QString())
              : QStandardPaths::findExecutable(command.value(0));
    if (program.isEmpty())
        return {-1, QStringLiteral("%1 is not installed").arg(name)};

    QProcess keeper;
    keeper.setProgram(program);
    keeper.setArguments(command.mid(1));
    keeper.setStandardOutputFile(QProcess::nullDevice());
    keeper.setStandardErrorFile(QProcess::nullDevice());
#if defined(Q_OS_UNIX)
    keeper.setChildProcessModifier([] { ::setsid(); });
#endif
    bool inputRefused = false;
    QObject::connect(&keeper, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        inputRefused = inputRefused || error == QProcess::WriteError;
    });
    keeper.start(QIODevice::WriteOnly);
    if (!keeper.waitForStarted(int(deadline.remainingTime()))
        && keeper.error() == QProcess::FailedToStart)
        return {-1, QStringLiteral("%1 cannot be started").arg(name)};
    keeper.write(text.toUtf8());
    keeper.closeWriteChannel();
    if (!keeper.waitForFinished(int(deadline.remainingTime()))) {
        keeper.kill();
        keeper.waitForFinished(200);
        return {-1, QStringLiteral("%1 did not finish within %2 ms").arg(name).arg(timeoutMs)};
    }
    if (keeper.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("%1 crashed").arg(name)};
    if (inputRefused)
        return {-1, QStringLiteral("%1 closed its input before it had the code").arg(name)};
    return {keeper.exitCode(), {}};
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
