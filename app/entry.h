// The Qt program from start to exit: its application object, main window and event loop.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>

namespace Huevane {

// Event delivery's last net: whatever escapes a handler's own guard is reported here instead of
// unwinding through Qt and ending the process.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Creates the main window, shows it and runs the event loop until it is closed. A failure on
// the way is shown by the default report; then no window is shown and the status is non-zero,
// since a start that failed must not look like a success to whoever started us.
int runMainWindow(const MainWindowFactory &createMainWindow);

// The whole program: Qt never sees the command line, and a start that cannot open a window is
// one line on stderr naming the cause and a non-zero status rather than an abort.
int runProgram(const char *programPath);

} // namespace Huevane
