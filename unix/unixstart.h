// How a process starts and ends on a Unix desktop: streams, descriptors, signals, the watchdog.
#pragma once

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
// keeps the session bus from being started on our behalf where there is none (sessionbus.h).
// Drops Qt's scale and DPI variables that scaleProblem() rejects, one line each, and the rounding
// policy when Qt knows no such policy. And where Qt would try a Wayland compositor before the X
// server, a socket that does not answer as a compositor (silent, closed, talking garbage, full)
// does not keep the window from X, and the close does not ask it again.
bool prepareProcess();

// How many descriptors a whole run takes beyond those we were started with, with room to spare.
inline constexpr int descriptorsNeeded = 32;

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
