#include "entry.h"

#include "Unit1.h"
#include "failure.h"
#include "report.h"
#include "tclipboard.h"

#include <QIcon>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace Huevane {

namespace {

constexpr int startFailedStatus = 1;

bool g_starting = true;
QStringList g_heldBack;

void printLine(const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

// Until the platform is up, what Qt says (in whatever category) only restates the one line we
// print when no display can be reached; it is held back and printed only once the start worked.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        if (g_starting) {
            std::fputs("huevane: cannot open a window: no display can be reached "
                       "(is DISPLAY or WAYLAND_DISPLAY set?)\n",
                       stderr);
        } else {
            std::fprintf(stderr, "huevane: %s\n", qPrintable(message));
        }
        std::fflush(stderr);
        std::_Exit(startFailedStatus);
    }
    const QString line = qFormatLogMessage(type, context, message);
    if (g_starting)
        g_heldBack.append(line);
    else
        printLine(line);
}

void platformStarted()
{
    g_starting = false;
    for (const QString &line : std::as_const(g_heldBack))
        printLine(line);
    g_heldBack.clear();
}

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
    qInstallMessageHandler(messageHandler);
    // Qt acts on options it finds in argv (-style, -reverse, -qwindowtitle ...): it gets none.
    int argc = 1;
    char *argv[] = {const_cast<char *>(programPath), nullptr};
    Application application(argc, argv);
    platformStarted();

    QApplication::setApplicationName(QStringLiteral("huevane"));
    QApplication::setApplicationDisplayName(QString::fromUtf16(applicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(HUEVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("huevane"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/huevane-32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/huevane-16.xpm"), QSize(16, 16));
    QApplication::setWindowIcon(icon);

    return runMainWindow([] {
        auto window = std::make_unique<TForm1>();
        Form1 = window.get();
        return window;
    });
}

} // namespace Huevane
