#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QObject;
class QWidget;

namespace Huevane {

// Run first in main(). A launcher may start us with fd 0, 1 or 2 closed; the next file opened
// (the display connection) would then take that number and receive whatever is printed. And a
// standard error whose reader has gone must cost a message, never the process.
void protectStandardStreams();

// Run next in main(), before any library is brought up. Takes all the descriptors the hard limit
// allows, and where even that is too few for a full run (the display, the event loop's own, the
// hand-over of the copied code at exit) says so in one line and returns false: run short of
// them, the libraries fail later in ways that name the wrong cause or abort with a core. Also
// keeps the session bus from being started on our behalf where there is none (see below).
// Drops Qt's scale and DPI variables that scaleProblem() rejects, one line each, and the rounding
// policy when Qt knows no such policy. And where Qt would try a Wayland compositor before the X
// server, one that accepts the connection and never answers does not keep the window from X.
bool prepareProcess();

// A value from the environment or from a library, as a line may quote it: control characters
// escaped, so that none reaches the terminal, and cut to a readable length with "...".
QString shownValue(QStringView value);
inline constexpr int shownValueChars = 80;

// Why Qt must not see `value` of its scale or DPI variable `name` (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI): not a finite number, or one so far from the usual that
// the window would be a speck, a giant or a crash. Empty when the value is fit to use.
QString scaleProblem(QStringView name, QStringView value);

// How many descriptors a whole run takes beyond those we were started with, with room to spare.
inline constexpr int descriptorsNeeded = 32;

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

// Whether a line written while we started is one of the libraries' remarks on a start that
// went well after all: a runtime directory Qt replaced, a fontconfig file that is missing while
// fontconfig's built-in defaults serve, a platform on QT_QPA_PLATFORM's list that is not there
// while a later one is. A start that works says nothing.
bool isStartNoise(QStringView line);

// Holds back all start-up chatter, Qt's and the libraries', from the moment it is made until
// the window has been shown, in memory. Then either it is passed on as it came, less the
// remarks of a start that went well, or it is summed up in the one line that names the cause.
// Meanwhile a start that stops making progress (a display server that accepts the connection
// and never answers, a thread that cannot be created while Qt waits for it) ends within a few
// seconds in that one line, and SIGTERM, SIGINT or SIGHUP end the process at once.
class StartupCapture
{
public:
    StartupCapture();
    ~StartupCapture();
    StartupCapture(const StartupCapture &) = delete;
    StartupCapture &operator=(const StartupCapture &) = delete;

    // The platform is up; the window is still to be made and shown.
    void started();
};

// The main window is up and the event loop takes over: what was held back goes to stderr, less
// the noise of a start that went well, and messages flow freely again. Called by
// watchStartOf() once the window has been painted; at once before a failure is reported.
void startupFinished();

// Ends the start-up once `window` has been exposed and painted, or once the event loop has been
// running for a second, whichever comes first.
void watchStartOf(QWidget *window);

// SIGTERM, SIGINT and SIGHUP quit the event loop from now on, so that closing goes its usual
// way. Where the loop does not take the request in time (a display server that stopped answering
// while we paint), the process ends as boundClosing() below describes.
void quitOnTerminationSignals(QObject *owner);

// The window has closed: the hand-over of the copied code and Qt's own teardown follow. Should
// they not be done within closingBoundMs, whatever the display server does, one line says so and
// the process ends with status 0.
void boundClosing();
inline constexpr int closingBoundMs = 3000;

} // namespace Huevane
