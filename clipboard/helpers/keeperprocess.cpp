// Starting a keeper process, handing it the text, and ending it within its bound.
#include "keeperprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <unistd.h>
#endif

namespace {

// Whether a file of that name is on PATH at all, runnable or not.
bool onPath(const QString &name)
{
    const QStringList directories
        = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return std::any_of(directories.begin(), directories.end(), [&](const QString &directory) {
        return QFileInfo(QDir(directory).filePath(name)).isFile();
    });
}

} // namespace

void endProcessGroup(QProcess &process)
{
#if defined(Q_OS_UNIX)
    // A helper may have started its own children (a script's, a server's), which its group
    // holds.
    if (process.processId() > 0)
        ::kill(-pid_t(process.processId()), SIGKILL);
#endif
    process.kill();
    process.waitForFinished(200);
}

KeeperRun runClipboardKeeper(const QStringList &command, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QString name = QFileInfo(command.value(0)).fileName();
    const bool path = command.value(0).contains(u'/');
    const QString program
        = path ? (QFileInfo(command.first()).isExecutable() ? command.first() : QString())
               : QStandardPaths::findExecutable(command.value(0));
    if (program.isEmpty()) {
        if (path ? QFileInfo::exists(command.first()) : onPath(name))
            return {-1, QStringLiteral("%1 is there but cannot be run (not executable)").arg(name)};
        return {-1, QStringLiteral("%1 is not installed").arg(name)};
    }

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
        endProcessGroup(keeper);
        return {-1, QStringLiteral("%1 did not finish within %2 ms").arg(name).arg(timeoutMs)};
    }
    if (keeper.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("%1 crashed").arg(name)};
    if (inputRefused)
        return {-1, QStringLiteral("%1 closed its input before it had the code").arg(name)};
    return {keeper.exitCode(), {}};
}
