#include "entry.h"

#include "Unit1.h"
#include "failure.h"
#include "report.h"
#include "startup.h"
#include "tclipboard.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "icons/huevane-16.xpm"
#include "icons/huevane-32.xpm"

namespace Huevane {

namespace {

constexpr int startFailedStatus = 1;

#if defined(Q_OS_UNIX)
int g_signalSockets[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[1], &byte, 1);
}

// Ctrl+C in a terminal, a hang-up or a kill at logout end the program as closing the window
// does: the event loop returns, and the copied code is handed on before we go.
void quitOnTerminationSignals(QObject *owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalSockets[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(g_signalSockets[0], &byte, 1);
        QApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
#else
void quitOnTerminationSignals(QObject *) {}
#endif

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return true;
    }
}

int runMainWindow(const MainWindowFactory &createMainWindow)
{
    std::unique_ptr<QWidget> window;
    try {
        window = createMainWindow();
        window->show();
        const int status = QApplication::exec();
        ReleaseClipboard();
        return status;
    } catch (...) {
        window.reset();
        reportCurrentException();
        return startFailedStatus;
    }
}

int runProgram(const char *programPath)
{
    StartupCapture capture;
    // Named before the application object exists, so that whatever Qt shows while it comes up
    // is captioned with the title too: on Windows, Qt's box for a missing platform plugin takes
    // the application name. Elsewhere the name stays the X11 window class, which the desktop
    // entry's StartupWMClass matches.
#if defined(Q_OS_WIN)
    QApplication::setApplicationName(QString::fromUtf16(applicationTitle));
#else
    QApplication::setApplicationName(QStringLiteral("huevane"));
#endif
    QApplication::setApplicationDisplayName(QString::fromUtf16(applicationTitle));
    // Qt acts on options it finds in argv (-style, -reverse, -qwindowtitle ...): it gets none.
    int argc = 1;
    char *argv[] = {const_cast<char *>(programPath), nullptr};
    Application application(argc, argv);
    capture.started();
    quitOnTerminationSignals(&application);

    QApplication::setApplicationVersion(QStringLiteral(HUEVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(HUEVANE_APP_ID));
    // Decoded from the compiled-in data: read as a file, the icon would have every image plugin
    // loaded to try it first.
    QIcon icon;
    icon.addPixmap(QPixmap(huevane_32_xpm));
    icon.addPixmap(QPixmap(huevane_16_xpm));
    QApplication::setWindowIcon(icon);

    return runMainWindow([] {
        auto window = std::make_unique<TForm1>();
        Form1 = window.get();
        return window;
    });
}

} // namespace Huevane
