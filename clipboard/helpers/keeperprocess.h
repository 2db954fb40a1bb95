// The keeper process that serves a copied text after exit: its run and its end, whatever the
// command, which each hand-over words for its own keeper.
#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// How a keeper process ended. failure is empty when it read the text and ended by itself within
// the time given, with exitCode its status; otherwise it says, for the user, what went wrong.
struct KeeperRun
{
    int exitCode = -1;
    QString failure;
};

// Starts the keeper with the argument list `command` (never through a shell), in a session of
// its own so that closing our terminal does not end it, with its output on /dev/null so that it
// holds no pipe of ours open, and hands it `text` on its standard input. Waits at most
// timeoutMs for it to end, and ends it when it takes longer.
KeeperRun runClipboardKeeper(const QStringList &command, const QString &text, int timeoutMs);

// Ends a helper that was started in a process group of its own (as the keeper's session, or
// setpgid), with whatever it started meanwhile, and reaps it.
void endProcessGroup(QProcess &process);
