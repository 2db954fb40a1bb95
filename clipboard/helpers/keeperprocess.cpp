#include "keeperprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

bool isX11(const QString &platform) { return platform == u"xcb"; }

bool isWayland(const QString &platform) { return platform.startsWith(u"wayland"); }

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
