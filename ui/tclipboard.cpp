#include "tclipboard.h"

#include "failure.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

#if defined(Q_OS_WIN)
#include <ole2.h>
#elif defined(HUEVANE_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

const char16_t cannotOpenClipboard[] = u"クリップボードを開くことができません";

std::unique_ptr<TClipboard> &theClipboard()
{
    static std::unique_ptr<TClipboard> clipboard;
    return clipboard;
}

bool isX11(const QString &platform) { return platform == u"xcb"; }

bool isWayland(const QString &platform) { return platform.startsWith(u"wayland"); }

bool platformReportsOwnership()
{
    const QString platform = QGuiApplication::platformName();
    return isX11(platform) || isWayland(platform) || platform == u"windows";
}

// A manager that speaks the freedesktop clipboard-manager protocol owns this selection; Qt then
// hands our text to it when the application object goes.
bool x11ClipboardManagerRunning()
{
#if defined(HUEVANE_HAVE_XCB)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    static const char name[] = "CLIPBOARD_MANAGER";
    const auto atomCookie = xcb_intern_atom(connection, 1, sizeof name - 1, name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const auto ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
#else
    return false;
#endif
}

// Starts the keeper in a session of its own, so that closing the terminal we were started from
// does not end it, and hands it the text on its standard input: no shell ever sees the text.
bool startKeeper(const QStringList &command, const QString &text)
{
    const QString program = QStandardPaths::findExecutable(command.first());
    if (program.isEmpty()) {
        std::fprintf(stderr,
                     "huevane: %s is not installed, so the copied code is gone with the "
                     "program\n",
                     qPrintable(command.first()));
        return false;
    }
    QProcess keeper;
    keeper.setProgram(program);
    keeper.setArguments(command.mid(1));
    keeper.setStandardOutputFile(QProcess::nullDevice());
    keeper.setStandardErrorFile(QProcess::nullDevice());
#if defined(Q_OS_UNIX)
    keeper.setChildProcessModifier([] { ::setsid(); });
#endif
    keeper.start(QIODevice::WriteOnly);
    if (!keeper.waitForStarted(2000))
        return false;
    keeper.write(text.toUtf8());
    keeper.closeWriteChannel();
    // Both keepers fork into the background once they hold the text, and the foreground half
    // then exits at once.
    if (!keeper.waitForFinished(3000) || keeper.exitStatus() != QProcess::NormalExit
        || keeper.exitCode() != 0) {
        keeper.kill();
        keeper.waitForFinished(1000);
        return false;
    }
    return true;
}

} // namespace

TClipboard::~TClipboard() = default;

void TClipboard::setAsText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw Huevane::Failure(QString::fromUtf16(cannotOpenClipboard));
    clipboard->setText(text, QClipboard::Clipboard);
    if (!ownsClipboard())
        throw Huevane::Failure(QString::fromUtf16(cannotOpenClipboard));
    m_lastText = text;
}

bool TClipboard::ownsClipboard() const
{
    if (!platformReportsOwnership())
        return true;
    return QGuiApplication::clipboard()->ownsClipboard();
}

void TClipboard::keepAfterExit()
{
    if (m_lastText.isNull() || !platformReportsOwnership() || !ownsClipboard())
        return;
#if defined(Q_OS_WIN)
    // Renders our data into the clipboard so that it outlives the process.
    OleFlushClipboard();
#else
    const QString platform = QGuiApplication::platformName();
    if (isX11(platform) && x11ClipboardManagerRunning())
        return;
    const QStringList command = clipboardKeeperCommand(platform);
    if (command.isEmpty() || !startKeeper(command, m_lastText))
        return;
    // Wait, briefly, until the keeper has taken the clipboard from us, so that no request for
    // the text falls between our exit and its start.
    const QDeadlineTimer deadline(2000);
    while (QGuiApplication::clipboard()->ownsClipboard() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
#endif
}

QStringList clipboardKeeperCommand(const QString &platformName)
{
    if (isX11(platformName))
        return {QStringLiteral("xclip"),
                QStringLiteral("-selection"),
                QStringLiteral("clipboard"),
                QStringLiteral("-in")};
    if (isWayland(platformName))
        return {QStringLiteral("wl-copy"),
                QStringLiteral("--type"),
                QStringLiteral("text/plain;charset=utf-8")};
    return {};
}

TClipboard *Clipboard()
{
    auto &clipboard = theClipboard();
    if (!clipboard)
        clipboard = std::make_unique<TClipboard>();
    return clipboard.get();
}

TClipboard *SetClipboard(TClipboard *clipboard)
{
    TClipboard *previous = theClipboard().release();
    theClipboard().reset(clipboard);
    return previous;
}

void ReleaseClipboard()
{
    if (auto &clipboard = theClipboard()) {
        clipboard->keepAfterExit();
        clipboard.reset();
    }
}
