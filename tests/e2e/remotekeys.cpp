// Keys for a headless GNOME Shell, which has no keyboard of its own: a remote-desktop session
// of the compositor's, whose virtual keyboard lives as long as the session does.
// Usage: e2e_remotekeys [--hold MS] KEY...
// A KEY is an X keysym in hex (0xff0d is Return), or several joined by "+", held down in
// turn and let go in reverse (0xffe1+0xff09 is Shift+Tab). With --hold, the keyboard stays
// that long after the last key, so that a program started meanwhile can take the focus.
//        e2e_remotekeys --pointer WxH X,Y [click | rightclick | drag DX,DY]
// The pointer to (X,Y) of the screen, then a click or a drag with its left button, or a click
// with its right one.
//        e2e_remotekeys --screenshot FILE
// The whole screen as a PNG in FILE. The shell grants screenshots only to its own screenshot
// tool, known by its name on the session bus, which this takes first.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

const char service[] = "org.gnome.Mutter.RemoteDesktop";

bool failed(const QDBusMessage &reply, const char *what)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    std::fprintf(stderr, "e2e_remotekeys: %s: %s\n", what, qPrintable(reply.errorMessage()));
    return true;
}

} // namespace

int screenshot(const QString &file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService(QStringLiteral("org.gnome.Screenshot"))) {
        std::fprintf(stderr,
                     "e2e_remotekeys: cannot take the name org.gnome.Screenshot: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    QDBusInterface shell(QStringLiteral("org.gnome.Shell.Screenshot"),
                         QStringLiteral("/org/gnome/Shell/Screenshot"),
                         QStringLiteral("org.gnome.Shell.Screenshot"),
                         bus);
    const QDBusMessage taken = shell.call(QStringLiteral("Screenshot"), false, false, file);
    if (failed(taken, "Screenshot"))
        return 1;
    return taken.arguments().value(0).toBool() ? 0 : 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList keys = app.arguments().mid(1);
    if (keys.value(0) == u"--screenshot" && keys.size() == 2)
        return screenshot(keys.value(1));
    int holdMs = 0;
    if (keys.value(0) == u"--hold") {
        holdMs = keys.value(1).toInt();
        keys = keys.mid(2);
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface desktop(
        service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service, bus);
    const QDBusMessage created = desktop.call(QStringLiteral("CreateSession"));
    if (failed(created, "CreateSession"))
        return 1;
    const QString path = created.arguments().value(0).value<QDBusObjectPath>().path();
    QDBusInterface session(
        service, path, QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), bus);
    if (failed(session.call(QStringLiteral("Start")), "Start"))
        return 1;
    auto send = [&](uint keysym, bool pressed) {
        return !failed(session.call(QStringLiteral("NotifyKeyboardKeysym"), keysym, pressed),
                       "NotifyKeyboardKeysym");
    };
    // The compositor adds the session's keyboard with its first key, and the focused client
    // takes the keymap before it takes keys: a Shift alone comes first, and then a pause.
    // --pointer WxH X,Y [click | rightclick | drag DX,DY]: the pointer to (X,Y) of a screen of WxH
    // (a relative move far down and right first puts it in that corner, wherever it was: a move
    // towards the left edge opens the overview), then a click of its left button there, or a
    // press, a move by (DX,DY) and a release, all from the one device.
    if (keys.value(0) == u"--pointer") {
        auto motion = [&](const QString &by) {
            const QStringList xy = by.split(u',');
            return !failed(session.call(QStringLiteral("NotifyPointerMotionRelative"),
                                        xy.value(0).toDouble(),
                                        xy.value(1).toDouble()),
                           "NotifyPointerMotionRelative");
        };
        const QString act = keys.value(3);
        // The evdev codes BTN_LEFT and BTN_RIGHT.
        const int code = act == u"rightclick" ? 0x111 : 0x110;
        auto button = [&](bool pressed) {
            QThread::msleep(100);
            return !failed(session.call(QStringLiteral("NotifyPointerButton"), code, pressed),
                           "NotifyPointerButton");
        };
        const QStringList screen = keys.value(1).split(u'x');
        const QStringList to = keys.value(2).split(u',');
        if (!motion(QStringLiteral("100000,100000"))
            || !motion(QStringLiteral("%1,%2")
                           .arg(to.value(0).toInt() - (screen.value(0).toInt() - 1))
                           .arg(to.value(1).toInt() - (screen.value(1).toInt() - 1))))
            return 1;
        if ((act == u"click" || act == u"rightclick") && (!button(true) || !button(false)))
            return 1;
        if (act == u"drag" && (!button(true) || !motion(keys.value(4)) || !button(false)))
            return 1;
        QThread::msleep(300 + holdMs);
        session.call(QStringLiteral("Stop"));
        return 0;
    }
    const uint shift = 0xffe1;
    if (!send(shift, true) || !send(shift, false))
        return 1;
    QThread::msleep(500);
    for (const QString &key : std::as_const(keys)) {
        QList<uint> chord;
        for (const QString &part : key.split(u'+')) {
            bool ok = false;
            chord.append(part.toUInt(&ok, 16));
            if (!ok) {
                std::fprintf(stderr, "e2e_remotekeys: not a keysym: %s\n", qPrintable(part));
                return 2;
            }
        }
        for (uint keysym : std::as_const(chord)) {
            if (!send(keysym, true))
                return 1;
            QThread::msleep(20);
        }
        for (qsizetype i = chord.size() - 1; i >= 0; --i) {
            if (!send(chord[i], false))
                return 1;
            QThread::msleep(20);
        }
        QThread::msleep(30);
    }
    // The keys are handled after the call has returned: the keyboard must outlive them.
    QThread::msleep(500 + holdMs);
    session.call(QStringLiteral("Stop"));
    return 0;
}
