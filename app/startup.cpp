#include "startup.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Huevane {

namespace {

constexpr int startFailedStatus = 1;

// Messages are held back while this is set; see StartupCapture.
bool g_starting = false;
QList<StartMessage> g_startMessages;
#if defined(Q_OS_UNIX)
int g_realStderr = -1;  // the process's own standard error while fd 2 points at the capture
int g_captureFile = -1; // where fd 2 points meanwhile
#else
QByteArray g_heldBack;
#endif

void printLine(const QString &line)
{
    // A failed write is not retried and not reported: there is nowhere left to report it.
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

// Puts the real standard error back and returns what was written in its place.
QByteArray endCapture()
{
    QByteArray captured;
#if defined(Q_OS_UNIX)
    if (g_captureFile >= 0) {
        std::fflush(stderr);
        ::dup2(g_realStderr, STDERR_FILENO);
        ::close(g_realStderr);
        g_realStderr = -1;
        if (::lseek(g_captureFile, 0, SEEK_SET) == 0) {
            char buffer[4096];
            ssize_t count;
            while ((count = ::read(g_captureFile, buffer, sizeof buffer)) > 0)
                captured.append(buffer, count);
        }
        ::close(g_captureFile);
        g_captureFile = -1;
    }
#else
    captured.swap(g_heldBack);
#endif
    g_starting = false;
    return captured;
}

[[noreturn]] void failStart(const StartMessage &fatal)
{
    StartTrace trace;
    trace.messages = g_startMessages;
    trace.messages.append(fatal);
    trace.libraryOutput = QString::fromLocal8Bit(endCapture());
    trace.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    std::fprintf(
        stderr, "huevane: cannot open a window: %s\n", qPrintable(startFailureReason(trace)));
    std::fflush(stderr);
    std::_Exit(startFailedStatus);
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_starting) {
        const StartMessage entry{QString::fromLatin1(context.category ? context.category : ""),
                                 message};
        if (type == QtFatalMsg)
            failStart(entry);
        g_startMessages.append(entry);
        const QString line = qFormatLogMessage(type, context, message);
#if defined(Q_OS_UNIX)
        // Into the capture, in order with what the libraries write there themselves.
        printLine(line);
#else
        g_heldBack += line.toLocal8Bit() + '\n';
#endif
        return;
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "huevane: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(startFailedStatus);
    }
    printLine(qFormatLogMessage(type, context, message));
}

#if defined(Q_OS_UNIX)
// Caught rather than ignored: a caught signal is reset to its default in every program we
// start, so a keeper does not inherit a deaf SIGPIPE from us.
void onBrokenPipe(int) {}
#endif

bool anyOf(const QString &text, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

} // namespace

void protectStandardStreams()
{
#if defined(Q_OS_UNIX)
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
#endif
}

QString startFailureReason(const StartTrace &trace)
{
    static const QRegularExpression missingPlugin(
        QStringLiteral(R"re(^Could not find the Qt platform plugin "([^"]*)")re"));
    static const QRegularExpression unloadablePlugin(
        QStringLiteral(R"re(^Could not load the Qt platform plugin "([^"]*)")re"));
    static const QRegularExpression x11Refused(
        QStringLiteral(R"re(^could not connect to display(.*))re"));
    static const QRegularExpression available(
        QStringLiteral(R"re(Available platform plugins are: ([^\n]*?)\.?\s*$)re"));

    const QString &output = trace.libraryOutput;
    QStringList reasons;
    QString installed;
    bool noDisplayNamed = false;
    // The plugin that failed last has had its cause named: the "could not load" that follows
    // says nothing more.
    bool causeNamed = false;
    for (const StartMessage &message : trace.messages) {
        QRegularExpressionMatch match;
        if ((match = missingPlugin.match(message.text)).hasMatch()) {
            reasons << QStringLiteral("QT_QPA_PLATFORM asks for the platform \"%1\", which is not "
                                      "installed")
                           .arg(match.captured(1));
        } else if (message.category == u"qt.qpa.xcb"
                   && (match = x11Refused.match(message.text)).hasMatch()) {
            const QString display = match.captured(1).trimmed();
            causeNamed = true;
            if (display.isEmpty()) {
                noDisplayNamed = true;
            } else if (anyOf(output,
                             {"Invalid MIT-MAGIC-COOKIE-1 key",
                              "Authorization required",
                              "No protocol specified"})) {
                reasons << QStringLiteral("the X server at %1 refused the connection: not "
                                          "authorised (is XAUTHORITY right?)")
                               .arg(display);
            } else if (anyOf(output, {"Maximum number of clients reached"})) {
                reasons << QStringLiteral("the X server at %1 refused the connection: it has "
                                          "the most clients it takes")
                               .arg(display);
            } else {
                reasons << QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
            }
        } else if (message.text.startsWith(u"Failed to create wl_display")) {
            causeNamed = true;
            if (trace.waylandDisplay.isEmpty()) {
                noDisplayNamed = true;
            } else if (anyOf(output, {"XDG_RUNTIME_DIR is invalid or not set"})) {
                reasons << QStringLiteral("the Wayland display %1 cannot be found: "
                                          "XDG_RUNTIME_DIR is not set or not valid")
                               .arg(trace.waylandDisplay);
            } else {
                reasons << QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1")
                               .arg(trace.waylandDisplay);
            }
        } else if ((match = unloadablePlugin.match(message.text)).hasMatch()) {
            if (!causeNamed)
                reasons << QStringLiteral("the platform plugin \"%1\" cannot be loaded (a "
                                          "library it needs may be missing)")
                               .arg(match.captured(1));
            causeNamed = false;
        } else if ((match = available.match(message.text)).hasMatch()) {
            installed = match.captured(1);
        }
    }
    reasons.removeDuplicates();
    if (reasons.isEmpty()) {
        if (noDisplayNamed || trace.messages.isEmpty())
            return QStringLiteral("no display can be reached (is DISPLAY or WAYLAND_DISPLAY set?)");
        // Nothing we know of: Qt's own first words are better than a guess.
        return trace.messages.constFirst().text.section(u'\n', 0, 0).trimmed();
    }
    QString reason = reasons.join(QStringLiteral("; "));
    if (reasons.size() == 1 && reason.startsWith(u"QT_QPA_PLATFORM") && !installed.isEmpty())
        reason += QStringLiteral(" (installed: %1)").arg(installed);
    return reason;
}

StartupCapture::StartupCapture()
{
    g_startMessages.clear();
    g_starting = true;
#if defined(Q_OS_UNIX)
    std::FILE *file = std::tmpfile();
    if (file) {
        g_captureFile = ::dup(::fileno(file));
        std::fclose(file);
    }
    std::fflush(stderr);
    if (g_captureFile >= 0) {
        g_realStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (g_realStderr < 0 || ::dup2(g_captureFile, STDERR_FILENO) < 0) {
            ::close(g_captureFile);
            g_captureFile = -1;
        }
    }
#endif
    qInstallMessageHandler(messageHandler);
}

StartupCapture::~StartupCapture() { started(); }

void StartupCapture::started()
{
    if (!g_starting)
        return;
    const QByteArray captured = endCapture();
    if (!captured.isEmpty()) {
        std::fwrite(captured.constData(), 1, std::size_t(captured.size()), stderr);
        std::fflush(stderr);
    }
    g_startMessages.clear();
}

} // namespace Huevane
