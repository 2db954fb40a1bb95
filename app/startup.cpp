#include "startup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#if defined(HUEVANE_HAVE_XCB)
#include "xcbsupport.h"
#endif

namespace Huevane {

namespace {

constexpr int startFailedStatus = 1;

const QLatin1String threadFailed("QThread::start: Thread creation error");

// Messages are held back while this is set; see StartupCapture.
bool g_starting = false;
QList<StartMessage> g_startMessages;
#if defined(Q_OS_UNIX)
int g_realStderr = -1;  // the process's own standard error while fd 2 points at the capture
int g_captureFile = -1; // where fd 2 points meanwhile

// What the signal handlers below know of the process. They may only read these, write a
// prepared line and end the process.
enum class Loop { None, Running, Closing };
std::atomic<bool> g_guarded{false};
std::atomic<Loop> g_loop{Loop::None};
std::atomic<bool> g_signalled{false};
std::atomic<int> g_lineFd{STDERR_FILENO};
int g_wakeFds[2] = {-1, -1};

// A start that makes no progress for this long has stalled: it is waiting on a display server
// that does not answer, or on a thread that never came. Progress is time on the processor, so a
// slow or loaded machine is not mistaken for a stall.
constexpr int stallSeconds = 5;
constexpr long progressMs = 5;
std::atomic<long> g_lastCpuMs{0};
std::atomic<int> g_idleSeconds{0};

// The line a stalled start ends with, formatted ahead of time since a handler may not format.
// Two buffers, so that a new line is never written where the handler may be reading.
char g_stallLines[2][512];
std::atomic<const char *> g_stallLine{nullptr};

constexpr char closingLine[] = "huevane: closing did not finish within 3 s (the display server "
                               "does not answer); cut short, so the copied code may not be kept\n";
static_assert(closingBoundMs == 3000, "the closing line names the bound");
#else
QByteArray g_heldBack;
#endif

void printLine(const QString &line)
{
    // A failed write is not retried and not reported: there is nowhere left to report it.
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

#if defined(Q_OS_UNIX)
// Only what may run inside a signal handler.
void writeRaw(const char *text)
{
    [[maybe_unused]] const ssize_t written = ::write(g_lineFd.load(), text, std::strlen(text));
}

long cpuMilliseconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void armTimer(int firstMs, int intervalMs)
{
    itimerval timer = {};
    timer.it_value.tv_sec = firstMs / 1000;
    timer.it_value.tv_usec = (firstMs % 1000) * 1000;
    timer.it_interval.tv_sec = intervalMs / 1000;
    timer.it_interval.tv_usec = (intervalMs % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

// Ends the process as the signal would have had we not caught it: a stop asked for twice, or
// asked for when no event loop runs to take the request, is not put off.
void endBySignal(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void onTerminationSignal(int signal)
{
    const bool first = !g_signalled.exchange(true);
    const Loop loop = g_loop.load();
    if (first && loop == Loop::Running) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_wakeFds[1], &byte, 1);
        // The loop may be stuck where it cannot read the request.
        armTimer(closingBoundMs, 0);
        return;
    }
    if (first && loop == Loop::Closing)
        return; // already on the way out, within its bound
    endBySignal(signal);
}

void onAlarm(int)
{
    if (g_signalled.load() || g_loop.load() == Loop::Closing) {
        writeRaw(closingLine);
        ::_exit(0);
    }
    const char *stalled = g_stallLine.load();
    if (!stalled)
        return;
    const long cpu = cpuMilliseconds();
    if (cpu - g_lastCpuMs.exchange(cpu) >= progressMs) {
        g_idleSeconds = 0;
        return;
    }
    if (++g_idleSeconds < stallSeconds)
        return;
    writeRaw(stalled);
    ::_exit(startFailedStatus);
}

void setStallLine(const QString &reason)
{
    static int next = 0;
    const QByteArray line = QStringLiteral("huevane: cannot open a window: %1\n")
                                .arg(reason)
                                .toLocal8Bit()
                                .left(int(sizeof g_stallLines[0]) - 2);
    char *buffer = g_stallLines[next];
    next = 1 - next;
    std::memcpy(buffer, line.constData(), std::size_t(line.size()));
    buffer[line.size()] = '\0';
    if (!line.endsWith('\n'))
        std::strcat(buffer, "\n");
    g_stallLine = buffer;
}

// Which display server a start that hangs is waiting for, by what the environment names.
QString silentServer()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QStringList servers;
    if (!wayland.isEmpty() && (platform.isEmpty() || platform.contains(u"wayland")))
        servers << QStringLiteral("the Wayland compositor at WAYLAND_DISPLAY=%1")
                       .arg(shownValue(wayland));
    if (!display.isEmpty() && (platform.isEmpty() || platform.contains(u"xcb")))
        servers << QStringLiteral("the X server at DISPLAY=%1").arg(shownValue(display));
    if (servers.isEmpty())
        return QStringLiteral("the display server does not answer");
    return servers.join(QStringLiteral(" or ")) + QStringLiteral(" does not answer");
}
#endif

// Puts the real standard error back and returns what was written in its place.
QByteArray endCapture()
{
    QByteArray captured;
#if defined(Q_OS_UNIX)
    if (g_captureFile >= 0) {
        std::fflush(stderr);
        ::dup2(g_realStderr, STDERR_FILENO);
        g_lineFd = STDERR_FILENO;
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
    // Qt goes on to wait for the thread it could not start, for ever: the process cannot work.
    const bool noThread = message.startsWith(threadFailed);
    if (g_starting) {
        const StartMessage entry{QString::fromLatin1(context.category ? context.category : ""),
                                 message};
        if (type == QtFatalMsg || noThread)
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
    if (noThread) {
        std::fprintf(
            stderr,
            "huevane: cannot go on: a thread cannot be created (%s)\n",
            qPrintable(message.mid(threadFailed.size()).trimmed().remove(u'(').remove(u')')));
        std::fflush(stderr);
        std::_Exit(startFailedStatus);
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

// Where the desktop has no session bus, libdbus would start one for us through the X server
// (dbus-launch and a dbus-daemon that outlive us until the server goes). An address that cannot
// be reached makes the session bus simply absent, as it is.
constexpr char unreachableBus[] = "unix:path=/dev/null/huevane-no-session-bus";
bool g_sessionBusBarred = false;

void barSessionBusLaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // libdbus's own next choice before it launches one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus = {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &bus) == 0
        && S_ISSOCK(bus.st_mode))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", unreachableBus);
    g_sessionBusBarred = true;
}

// Qt's accessibility bridge looks for the accessibility bus on the session bus first and gives
// up when there is none; the X server's root window may still name one (an accessibility stack
// that serves programs outside the session, ours included). Handed to the bridge directly.
void findAccessibilityBus()
{
#if defined(HUEVANE_HAVE_XCB)
    if (!g_sessionBusBarred || !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto atom = xcb_intern_atom(connection, 1, 10, "AT_SPI_BUS");
    auto atomReply = Xcb::reply(xcb_intern_atom_reply(connection, atom, nullptr));
    if (!atomReply || atomReply->atom == XCB_NONE)
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    const auto property
        = xcb_get_property(connection, 0, screen->root, atomReply->atom, XCB_ATOM_STRING, 0, 1024);
    auto value = Xcb::reply(xcb_get_property_reply(connection, property, nullptr));
    if (!value || value->format != 8 || xcb_get_property_value_length(value.get()) <= 0)
        return;
    const QByteArray address(static_cast<const char *>(xcb_get_property_value(value.get())),
                             xcb_get_property_value_length(value.get()));
    qputenv("AT_SPI_BUS_ADDRESS", address);
#endif
}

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
#endif

bool anyOf(const QString &text, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

// The start is over: the window is up, or its failure is about to be reported.
void endStart(bool passAll)
{
    if (!g_starting)
        return;
#if defined(Q_OS_UNIX)
    if (g_guarded) {
        g_stallLine = nullptr;
        armTimer(0, 0);
    }
#endif
    const QByteArray captured = endCapture();
    QByteArray kept;
    for (const QByteArray &line : captured.split('\n')) {
        if (passAll || !isStartNoise(QString::fromLocal8Bit(line)))
            kept += line + '\n';
    }
    kept.chop(1); // split() gives one more piece than there are newlines
    if (!kept.isEmpty()) {
        std::fwrite(kept.constData(), 1, std::size_t(kept.size()), stderr);
        std::fflush(stderr);
    }
    g_startMessages.clear();
}

// What Qt is left to choose from: the variables scaleProblem() rejects are gone, one line each,
// and so is a rounding policy Qt does not know (Qt would remark on it and round its own way, as
// it does without one, so it goes without a word).
void dropUnfitScaling()
{
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"}) {
        const QString value = qEnvironmentVariable(name);
        const QString problem = scaleProblem(QString::fromLatin1(name), value);
        if (problem.isEmpty())
            continue;
        qunsetenv(name);
        std::fprintf(stderr,
                     "huevane: %s=\"%s\" is ignored: %s\n",
                     name,
                     qPrintable(shownValue(value)),
                     qPrintable(problem));
        std::fflush(stderr);
    }
    const QByteArray policy = qgetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    static const char *const policies[]
        = {"Round", "Ceil", "Floor", "RoundPreferFloor", "PassThrough"};
    if (!policy.isEmpty()
        && std::none_of(std::begin(policies), std::end(policies), [&](const char *known) {
               return policy.compare(known, Qt::CaseInsensitive) == 0;
           }))
        qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
}

#if defined(Q_OS_UNIX)
// How long a compositor may take to answer the first request of a new client before the start
// goes to X instead: one that answers at all does so in milliseconds.
constexpr int waylandAnswerMs = 250;

// Whether a compositor listens at `path` and leaves a new client's first round trip unanswered
// for `ms` (stopped, or a stale nested session's socket held by a process that does not serve
// it). Spoken on the socket directly, so that a start on X loads nothing of Wayland. Nothing
// listening is not wedged: libwayland then fails at once, and Qt moves on by itself.
bool waylandWedged(const QByteArray &path, int ms)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool wedged = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        // wl_display.sync (object 1, opcode 0, 12 bytes) for a new callback, object 2: the
        // compositor answers with the callback's "done".
        const std::uint32_t sync[] = {1, (12U << 16) | 0U, 2};
        if (::send(fd, sync, sizeof sync, MSG_NOSIGNAL) == ssize_t(sizeof sync)) {
            pollfd answer{fd, POLLIN, 0};
            const QDeadlineTimer deadline(ms);
            int ready;
            do {
                ready = ::poll(&answer, 1, int(deadline.remainingTime()));
            } while (ready < 0 && errno == EINTR);
            wedged = ready == 0;
        }
    } else {
        // A listener so far behind that its queue of new connections is full.
        wedged = errno == EAGAIN;
    }
    ::close(fd);
    return wedged;
}

// Qt tries the platforms on its list in turn, and the Wayland one waits for ever on a
// compositor that accepted the connection; behind it, on the same list, an X server that works
// would never be asked. Such a compositor is taken off the list before Qt starts.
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
    const QByteArray path
        = wayland.startsWith('/') ? wayland : qgetenv("XDG_RUNTIME_DIR") + '/' + wayland;
    if (waylandWedged(path, waylandAnswerMs))
        qputenv("QT_QPA_PLATFORM", kept.join(';'));
}
#endif

} // namespace

QString shownValue(QStringView value)
{
    QString shown;
    qsizetype cut = -1; // where the text stops, should it be too long
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const char16_t code = c.unicode();
        QString piece;
        if (code < 0x20 || (code >= 0x7f && code < 0xa0))
            piece = QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        else if (c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line
                 || c.category() == QChar::Separator_Paragraph)
            piece = QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
        else if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate())
            piece = value.mid(i++, 2).toString();
        else
            piece = c;
        if (cut < 0 && shown.size() + piece.size() > shownValueChars - 3)
            cut = shown.size();
        shown += piece;
        if (shown.size() > shownValueChars) {
            shown.truncate(cut);
            return shown + QLatin1String("...");
        }
    }
    return shown;
}

QString scaleProblem(QStringView name, QStringView value)
{
    if (value.trimmed().isEmpty())
        return {}; // Qt takes an empty variable for one not set
    const auto factorFit = [](QStringView text) {
        bool ok = false;
        const double factor = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(factor) && factor >= 0.25 && factor <= 4;
    };
    const QString factors = QStringLiteral("not a number from 0.25 to 4");
    if (name == u"QT_SCALE_FACTOR")
        return factorFit(value) ? QString() : factors;
    if (name == u"QT_SCREEN_SCALE_FACTORS") {
        // "2;1.5" by the screens' order, or "HDMI-1=2;DP-1=1.5" by their names.
        for (QStringView entry : value.split(u';')) {
            if (entry.trimmed().isEmpty())
                continue;
            const qsizetype equals = entry.lastIndexOf(u'=');
            if (!factorFit(equals < 0 ? entry : entry.mid(equals + 1)))
                return QStringLiteral("a factor is %1").arg(factors);
        }
        return {};
    }
    if (name == u"QT_FONT_DPI") {
        bool ok = false;
        const int dpi = value.trimmed().toInt(&ok);
        return ok && dpi >= 24 && dpi <= 384 ? QString()
                                             : QStringLiteral("not a whole number from 24 to 384");
    }
    return {};
}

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
        // Whatever else went wrong, it followed from this.
        if (message.text.startsWith(threadFailed)) {
            QString cause = message.text.mid(threadFailed.size()).trimmed();
            if (cause.startsWith(u'(') && cause.endsWith(u')'))
                cause = cause.mid(1, cause.size() - 2);
            return QStringLiteral("a thread cannot be created (%1)")
                .arg(cause.isEmpty() ? QStringLiteral("no reason given") : cause);
        }
    }
    for (const StartMessage &message : trace.messages) {
        QRegularExpressionMatch match;
        if ((match = missingPlugin.match(message.text)).hasMatch()) {
            reasons << QStringLiteral("QT_QPA_PLATFORM asks for the platform \"%1\", which is not "
                                      "installed")
                           .arg(shownValue(match.captured(1)));
        } else if (message.category == u"qt.qpa.xcb"
                   && (match = x11Refused.match(message.text)).hasMatch()) {
            const QString display = shownValue(match.captured(1).trimmed());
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
                               .arg(shownValue(trace.waylandDisplay));
            } else {
                reasons << QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1")
                               .arg(shownValue(trace.waylandDisplay));
            }
        } else if ((match = unloadablePlugin.match(message.text)).hasMatch()) {
            if (!causeNamed)
                reasons << QStringLiteral("the platform plugin \"%1\" cannot be loaded (a "
                                          "library it needs may be missing)")
                               .arg(shownValue(match.captured(1)));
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
        return shownValue(trace.messages.constFirst().text.section(u'\n', 0, 0).trimmed());
    }
    QString reason = reasons.join(QStringLiteral("; "));
    if (reasons.size() == 1 && reason.startsWith(u"QT_QPA_PLATFORM") && !installed.isEmpty())
        reason += QStringLiteral(" (installed: %1)").arg(installed);
    return reason;
}

bool isStartNoise(QStringView line)
{
    static const char *const remarks[] = {
        "QStandardPaths: ",
        "Fontconfig error: Cannot load default config file",
        "qt.qpa.plugin: Could not find the Qt platform plugin \"",
        "qt.qpa.plugin: Could not load the Qt platform plugin \"",
        "Failed to create wl_display (",
        "error: XDG_RUNTIME_DIR is invalid or not set in the environment.",
    };
    for (const char *remark : remarks) {
        if (line.startsWith(QLatin1String(remark)))
            return true;
    }
    // A locale fontconfig cannot name a language by (LANG=garbage): it goes on without one.
    return line.startsWith(QLatin1String("Fontconfig warning: ignoring "))
           && (line.endsWith(QLatin1String(": not a valid language tag"))
               || line.endsWith(QLatin1String(": not a valid region tag")));
}

bool prepareProcess()
{
#if defined(Q_OS_UNIX)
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
#endif
    dropUnfitScaling();
    return true;
}

StartupCapture::StartupCapture()
{
    g_startMessages.clear();
    g_starting = true;
#if defined(Q_OS_UNIX)
    // In memory: the program writes no files, and a full or read-only /tmp must not cost the
    // one line that names the cause.
    g_captureFile = ::memfd_create("huevane-start", MFD_CLOEXEC);
    std::fflush(stderr);
    if (g_captureFile >= 0) {
        g_realStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (g_realStderr < 0 || ::dup2(g_captureFile, STDERR_FILENO) < 0) {
            ::close(g_captureFile);
            g_captureFile = -1;
        } else {
            g_lineFd = g_realStderr;
        }
    }

    if (!g_guarded.exchange(true)) {
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_wakeFds);
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        action.sa_handler = onTerminationSignal;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
        action.sa_handler = onAlarm;
        ::sigaction(SIGALRM, &action, nullptr);
    }
    setStallLine(silentServer());
    g_idleSeconds = 0;
    g_lastCpuMs = cpuMilliseconds();
    armTimer(1000, 1000);
#endif
    qInstallMessageHandler(messageHandler);
}

StartupCapture::~StartupCapture() { endStart(true); }

void StartupCapture::started()
{
    if (!g_starting)
        return;
#if defined(Q_OS_UNIX)
    const QString platform = QGuiApplication::platformName();
    if (platform == u"xcb") {
        setStallLine(QStringLiteral("the X server at DISPLAY=%1 stopped answering")
                         .arg(shownValue(qEnvironmentVariable("DISPLAY"))));
    } else if (platform.startsWith(u"wayland")) {
        setStallLine(QStringLiteral("the Wayland compositor at WAYLAND_DISPLAY=%1 stopped "
                                    "answering")
                         .arg(shownValue(qEnvironmentVariable("WAYLAND_DISPLAY"))));
    } else {
        setStallLine(QStringLiteral("the start made no progress for %1 s").arg(stallSeconds));
    }
    findAccessibilityBus();
#endif
}

void startupFinished() { endStart(false); }

void watchStartOf(QWidget *window)
{
    if (!g_starting)
        return;
    // Painting is done by the time a zero timer posted from the paint event runs.
    class FirstPaint : public QObject
    {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, this, [this] {
                    startupFinished();
                    deleteLater();
                });
            return false;
        }
    };
    auto *watch = new FirstPaint(window);
    window->installEventFilter(watch);
    // A window that is never exposed (another workspace, a compositor that holds it back) must
    // not count as a start that hangs: a second of a working event loop is a start too.
    QTimer::singleShot(1000, watch, [watch] {
        startupFinished();
        watch->deleteLater();
    });
}

void quitOnTerminationSignals(QObject *owner)
{
#if defined(Q_OS_UNIX)
    if (!g_guarded || g_wakeFds[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(g_wakeFds[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(g_wakeFds[0], &byte, 1);
        QCoreApplication::quit();
    });
    // From the first turn of the event loop on, a signal is a request to close.
    QTimer::singleShot(0, owner, [] {
        Loop none = Loop::None;
        g_loop.compare_exchange_strong(none, Loop::Running);
    });
#else
    Q_UNUSED(owner);
#endif
}

void boundClosing()
{
    // A window shown and a loop that ran are a start that worked, painted or not.
    startupFinished();
#if defined(Q_OS_UNIX)
    if (!g_guarded)
        return;
    // Armed first: a signal from here on finds the bound already running.
    if (!g_signalled)
        armTimer(closingBoundMs, 0);
    g_loop = Loop::Closing;
#endif
}

} // namespace Huevane
