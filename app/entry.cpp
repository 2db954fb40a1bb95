// The Qt program's start: its names and icon, the main window, its event loop and the exit.
#include "entry.h"

#include "Unit1.h"
#include "failure.h"
#include "fonts.h"
#include "inputmethod.h"
#include "report.h"
#include "startup.h"
#include "tclipboard.h"
#include "unixstart.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "icons/huevane-16.xpm"
#include "icons/huevane-32.xpm"

namespace Huevane {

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
        watchStartOf(window.get());
        const int status = QApplication::exec();
        boundClosing();
        ReleaseClipboard();
        return status;
    } catch (...) {
        window.reset();
        startupFinished();
        reportCurrentException();
        return startFailedStatus;
    }
}

int runProgram(const char *programPath)
{
    StartupCapture capture;
    // The X11 window class, which the desktop entry's StartupWMClass matches.
    QApplication::setApplicationName(QStringLiteral("huevane"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(applicationTitle));
    // Qt acts on options it finds in argv (-style, -reverse, -qwindowtitle ...): it gets none.
    int argc = 1;
    char *argv[] = {const_cast<char *>(programPath), nullptr};
    NoInputMethod inputMethod;
    Application application(argc, argv);
    inputMethod.applicationMade();
    // Joined before the application object goes.
    const FontDatabaseFill fonts;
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
