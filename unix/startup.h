// What Qt and its libraries say while a start fails, read into the one line that names the cause.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace Huevane {

// The status of a process that could not start or cannot go on.
inline constexpr int startFailedStatus = 1;

// A value from the environment or from a library, as a line may quote it: control characters
// escaped, so that none reaches the terminal, and cut to a readable length with "...".
QString shownValue(QStringView value);
inline constexpr int shownValueChars = 80;

// Why Qt must not see `value` of its scale or DPI variable `name` (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI): not a finite number, or one so far from the usual that
// the window would be a speck, a giant or a crash. Empty when the value is fit to use.
QString scaleProblem(QStringView name, QStringView value);

// What Qt is left to choose from: the variables scaleProblem() rejects are gone, one line each
// on stderr, and so is a rounding policy Qt does not know (Qt would remark on it and round its
// own way, as it does without one, so it goes without a word).
void dropUnfitScaling();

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
    // The compositor there was taken off Qt's list before the start, as it did not answer as one.
    bool waylandSetAside = false;
};

// The cause where nothing at WAYLAND_DISPLAY=`wayland` answers as a compositor.
QString noCompositorAt(const QString &wayland);

// The real cause of a failed start, for one line on stderr: "cannot open a window: " follows
// it. Where several platforms were tried, each one's cause is named.
QString startFailureReason(const StartTrace &trace);

// The whole line for a start that failed with `reason`, without its newline.
QString startFailedLine(const QString &reason);

// Whether a line written while we started is one of the libraries' remarks on a start that
// went well after all: a runtime directory Qt replaced, a fontconfig file that is missing while
// fontconfig's built-in defaults serve, a platform on QT_QPA_PLATFORM's list that is not there
// while a later one is, a Wayland compositor without EGL. A start that works says nothing.
bool isStartNoise(QStringView line);

// What of the output held back during a start that went well is passed on: all of it, less
// the lines isStartNoise() names.
QByteArray withoutStartNoise(const QByteArray &output);

// Whether a message logged during the start means the window can never be opened: a fatal
// message, a thread Qt could not start and goes on to wait for, for ever, or a Wayland
// connection that broke, after which Qt ends the process without another word.
bool endsStart(QtMsgType type, QStringView message);

// The line a message logged after the start ends the process with, without its newline; null
// when the message is one to pass on as it is. `wayland` is WAYLAND_DISPLAY, which Qt's message
// on a broken connection does not name.
QString lastLine(QtMsgType type, const QString &message, const QString &wayland);

// Which display server a start that makes no progress waits for, by what QT_QPA_PLATFORM,
// DISPLAY and WAYLAND_DISPLAY name, while Qt has not yet chosen a platform.
QString silentServer(const QString &platforms, const QString &display, const QString &wayland);

// The same once Qt has come up on `platform`: the display server it chose stopped answering.
QString stoppedServer(const QString &platform, const QString &display, const QString &wayland);

// How many seconds without progress make a start that has stalled.
inline constexpr int stallSeconds = 5;

} // namespace Huevane
