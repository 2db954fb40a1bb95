// Start-up output held in memory, the stall watchdog, the termination signals, the closing bound.
#include "unixstart.h"

#include "compositorsocket.h"
#include "sessionbus.h"
#include "startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// Present only in a build with the sanitizers: where their reports go.
extern "C" void __sanitizer_set_report_fd(void *fd) __attribute__((weak));

namespace Huevane {

namespace {

// A sanitizer's report is the whole story of the failure it ends: it goes to the real
// standard error, never into the capture that the exit would throw away.
void sanitizerReportsTo(int fd)
{
    if (__sanitizer_set_report_fd)
        __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(fd)));
}

// Messages are held back while this is set; see StartupCapture.
bool g_starting = false;
// Qt's Wayland platform logs from its event thread too (a connection that broke), while the
// start goes on in the main thread: one message at a time, and none while the capture ends.
std::recursive_mutex g_captureLock;
QList<StartMessage> g_startMessages;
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

// A start that makes no progress for stallSeconds has stalled: it is waiting on a display
// server that does not answer, or on a thread that never came. Progress is time on the
// processor, so a slow or loaded machine is not mistaken for a stall.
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

void printLine(const QString &line)
{
    // A failed write is not retried and not reported: there is nowhere left to report it.
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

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
    const QByteArray line
        = (startFailedLine(reason) + u'\n').toLocal8Bit().left(int(sizeof g_stallLines[0]) - 2);
    char *buffer = g_stallLines[next];
    next = 1 - next;
    std::memcpy(buffer, line.constData(), std::size_t(line.size()));
    buffer[line.size()] = '\0';
    if (!line.endsWith('\n'))
        std::strcat(buffer, "\n");
    g_stallLine = buffer;
}

// Puts the real standard error back and returns what was written in its place.
QByteArray endCapture()
{
    QByteArray captured;
    if (g_captureFile >= 0) {
        std::fflush(stderr);
        ::dup2(g_realStderr, STDERR_FILENO);
        g_lineFd = STDERR_FILENO;
        sanitizerReportsTo(STDERR_FILENO);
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
    trace.waylandSetAside = CompositorSocket::foundUnusable();
    printLine(startFailedLine(startFailureReason(trace)));
    std::fflush(stderr);
    std::_Exit(startFailedStatus);
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::lock_guard lock(g_captureLock);
    if (g_starting) {
        const StartMessage entry{QString::fromLatin1(context.category ? context.category : ""),
                                 message};
        if (endsStart(type, message))
            failStart(entry);
        g_startMessages.append(entry);
        // Into the capture, in order with what the libraries write there themselves.
        printLine(qFormatLogMessage(type, context, message));
        return;
    }
    // A fatal message, a thread Qt could not start and waits for, for ever, or a Wayland
    // connection that broke: the process cannot work.
    const QString last = lastLine(type, message, qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (!last.isNull()) {
        printLine(last);
        std::fflush(stderr);
        std::_Exit(startFailedStatus);
    }
    printLine(qFormatLogMessage(type, context, message));
}

// The start is over: the window is up, or its failure is about to be reported.
void endStart(bool passAll)
{
    const std::lock_guard lock(g_captureLock);
    if (!g_starting)
        return;
    if (g_guarded) {
        g_stallLine = nullptr;
        armTimer(0, 0);
    }
    const QByteArray captured = endCapture();
    const QByteArray kept = passAll ? captured : withoutStartNoise(captured);
    if (!kept.isEmpty()) {
        std::fwrite(kept.constData(), 1, std::size_t(kept.size()), stderr);
        std::fflush(stderr);
    }
    g_startMessages.clear();
}

} // namespace

StartupCapture::StartupCapture()
{
    g_startMessages.clear();
    g_starting = true;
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
            sanitizerReportsTo(g_realStderr);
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
    QString silent = silentServer(qEnvironmentVariable("QT_QPA_PLATFORM"),
                                  qEnvironmentVariable("DISPLAY"),
                                  qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (CompositorSocket::foundUnusable())
        silent = noCompositorAt(qEnvironmentVariable("WAYLAND_DISPLAY")) + QStringLiteral("; ")
                 + silent;
    setStallLine(silent);
    g_idleSeconds = 0;
    g_lastCpuMs = cpuMilliseconds();
    armTimer(1000, 1000);
    qInstallMessageHandler(messageHandler);
}

StartupCapture::~StartupCapture() { endStart(true); }

void StartupCapture::started()
{
    if (!g_starting)
        return;
    setStallLine(stoppedServer(QGuiApplication::platformName(),
                               qEnvironmentVariable("DISPLAY"),
                               qEnvironmentVariable("WAYLAND_DISPLAY")));
    findAccessibilityBus();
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
}

void boundClosing()
{
    // A window shown and a loop that ran are a start that worked, painted or not.
    startupFinished();
    if (!g_guarded)
        return;
    // Armed first: a signal from here on finds the bound already running.
    if (!g_signalled)
        armTimer(closingBoundMs, 0);
    g_loop = Loop::Closing;
}

} // namespace Huevane
