// The process made fit to start: standard streams, descriptors, and what Qt will try first.
#include "unixstart.h"

#include "compositorsocket.h"
#include "sessionbus.h"
#include "startup.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Huevane {

namespace {

// Caught rather than ignored: a caught signal is reset to its default in every program we
// start, so a keeper does not inherit a deaf SIGPIPE from us.
void onBrokenPipe(int) {}

// How many descriptors are open now; exact up to `limit`.
int openDescriptors(rlim_t limit)
{
    int open = 0;
    for (int fd = 0; rlim_t(fd) < limit; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            ++open;
    }
    return open;
}

// How long a compositor may take to answer a new client's two round trips before the start
// goes to X instead: one that answers at all does so in milliseconds.
constexpr int waylandAnswerMs = 250;

// Qt tries the platforms on its list in turn, and the Wayland one waits for ever on a
// compositor that accepted the connection, ends the process without a word on one that breaks
// it, and has libwayland print a name too long for a socket; behind it, on the same list, an X
// server that works would never be asked. So Wayland is taken off the list before Qt starts
// unless the compositor answers as one (a stopped compositor, a stale nested session's socket,
// a program that is none, a missing socket: all the same to a user who has X).
void keepWaylandFromBlockingX()
{
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (wayland.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    // Qt's own list when none is given.
    if (platforms.isEmpty())
        platforms = "wayland;xcb";
    QList<QByteArray> kept;
    bool waylandFirst = false;
    bool x11 = false;
    for (const QByteArray &entry : platforms.split(';')) {
        const QByteArray name = entry.trimmed();
        if (name.startsWith("wayland")) {
            waylandFirst = waylandFirst || !x11;
            continue;
        }
        x11 = x11 || name == "xcb";
        kept << entry;
    }
    if (!waylandFirst || !x11)
        return;
    if (!CompositorSocket::ask(CompositorSocket::displayPath(), waylandAnswerMs)) {
        CompositorSocket::rememberUnusable();
        qputenv("QT_QPA_PLATFORM", kept.join(';'));
    }
}

} // namespace

void protectStandardStreams()
{
    // In order, so that each open() takes the lowest free number, which is the one closed.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    struct sigaction action = {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool prepareProcess()
{
    rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            rlimit raised = files;
            raised.rlim_cur = files.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                files = raised;
        }
        // With a few thousand there is room however many we were handed: not worth counting.
        const rlim_t needed = files.rlim_cur >= 4096
                                  ? 0
                                  : rlim_t(openDescriptors(files.rlim_cur) + descriptorsNeeded);
        if (files.rlim_cur < needed) {
            std::fprintf(stderr,
                         "huevane: cannot start: at most %llu files may be open (ulimit -n), "
                         "and Huevane needs %llu\n",
                         static_cast<unsigned long long>(files.rlim_cur),
                         static_cast<unsigned long long>(needed));
            std::fflush(stderr);
            return false;
        }
    }
    barSessionBusLaunch();
    keepWaylandFromBlockingX();
    dropUnfitScaling();
    return true;
}

} // namespace Huevane
