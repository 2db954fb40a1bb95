#pragma once

#include <QList>
#include <QString>

namespace Huevane {

// Run first in main(). A launcher may start us with fd 0, 1 or 2 closed; the next file opened
// (the display connection) would then take that number and receive whatever is printed. And a
// standard error whose reader has gone must cost a message, never the process.
void protectStandardStreams();

// One message Qt logged while the platform was being brought up.
struct StartMessage
{
    QString category;
    QString text;
};

// All that is known of a start that could not open a window.
struct StartTrace
{
    QList<StartMessage> messages;
    // What the libraries under Qt (libX11, libwayland) wrote straight to standard error.
    QString libraryOutput;
    // WAYLAND_DISPLAY: Qt's message does not say which display it tried.
    QString waylandDisplay;
};

// The real cause of a failed start, for one line on stderr: "cannot open a window: " follows
// it. Where several platforms were tried, each one's cause is named.
QString startFailureReason(const StartTrace &trace);

// Holds back all start-up chatter, Qt's and the libraries', from the moment it is made until
// the platform is up or has failed. Then either everything is passed on as it came, or it is
// summed up in the one line that names the cause.
class StartupCapture
{
public:
    StartupCapture();
    ~StartupCapture();
    StartupCapture(const StartupCapture &) = delete;
    StartupCapture &operator=(const StartupCapture &) = delete;

    // The platform is up: what was held back goes to stderr and messages flow freely again.
    void started();
};

} // namespace Huevane
