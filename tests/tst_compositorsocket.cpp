// Which sockets pass for a compositor: a stand-in on a real socket answers the probe's two round
// trips as a compositor would, or in one of the ways a program that is none does.
#include "compositorsocket.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// One message: object, opcode and the argument words, with its size in the header.
QByteArray message(std::uint32_t object, std::uint32_t opcode, const QByteArray &arguments)
{
    const std::uint32_t header[] = {object, std::uint32_t(8 + arguments.size()) << 16 | opcode};
    return QByteArray(reinterpret_cast<const char *>(header), sizeof header) + arguments;
}

QByteArray word(std::uint32_t value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

QByteArray global(std::uint32_t name, const QByteArray &interface)
{
    QByteArray text = interface + '\0';
    const auto length = std::uint32_t(text.size());
    while (text.size() % 4)
        text += '\0';
    return message(2, 0, word(name) + word(length) + text + word(1));
}

QByteArray done(std::uint32_t callback) { return message(callback, 0, word(0)); }
QByteArray deleted(std::uint32_t id) { return message(1, 1, word(id)); }

// The stand-in: accepts one client, reads its registry request and first sync, sends `first`,
// and then either hangs up or, should a second sync come, sends `second` and holds the
// connection until the client goes.
class StandIn
{
public:
    StandIn(const QString &path, QByteArray first, QByteArray second, bool hangsUp, bool byteByByte)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 1) != 0)
            qFatal("the stand-in cannot listen at %s", name.constData());
        m_thread = std::thread([=, this] {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            char request[24];
            if (::recv(fd, request, sizeof request, MSG_WAITALL) == ssize_t(sizeof request)) {
                send(fd, first, byteByByte);
                if (!hangsUp && ::recv(fd, request, 12, MSG_WAITALL) == 12)
                    send(fd, second, byteByByte);
                while (!hangsUp && ::recv(fd, request, sizeof request, 0) > 0) {
                }
            }
            ::close(fd);
        });
    }
    ~StandIn()
    {
        m_thread.join();
        ::close(m_listener);
    }

private:
    static void send(int fd, const QByteArray &bytes, bool byteByByte)
    {
        for (qsizetype at = 0; at < bytes.size(); at += byteByByte ? 1 : bytes.size())
            ::send(fd,
                   bytes.constData() + at,
                   byteByByte ? 1 : std::size_t(bytes.size()),
                   MSG_NOSIGNAL);
    }

    int m_listener = -1;
    std::thread m_thread;
};

} // namespace

class TestCompositorSocket : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void displayPath_data();
    void displayPath();
};

void TestCompositorSocket::answers_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("hangsUp");
    QTest::addColumn<bool>("byteByByte");
    // Empty when the socket is not taken for a compositor's; else what its registry offers.
    QTest::addColumn<QString>("offers");

    const QByteArray second = done(4) + deleted(4);
    // Each socket that is refused would pass but for the one fault of its row.
    const QByteArray compositor = global(1, "wl_compositor");
    QTest::newRow("a compositor that decorates, with data-control")
        << global(1, "wl_compositor") + global(2, "zxdg_decoration_manager_v1")
               + global(3, "zwlr_data_control_manager_v1") + done(3) + deleted(3)
        << second << false << false << "data-control decorations";
    QTest::newRow("mutter, every message split over reads")
        << global(1, "wl_compositor") + global(9, "gtk_shell1") + done(3) + deleted(3) << second
        << false << true << "keeps";
    QTest::newRow("a protocol error instead of an answer")
        << compositor + message(1, 0, word(1) + word(0) + word(0)) + done(3) << second << false
        << false << "";
    QTest::newRow("done for an object the client never made")
        << compositor + done(7) << second << false << false << "";
    QTest::newRow("a global whose name runs to the end unterminated")
        << compositor + message(2, 0, word(2) + word(4) + QByteArray("abcd") + word(1)) + done(3)
        << second << false << false << "";
    QTest::newRow("both syncs answered, but no wl_compositor")
        << global(1, "wl_shm") + done(3) << second << false << false << "";
    QTest::newRow("the first sync answered, then garbage")
        << compositor + done(3) + QByteArray(64, char(0xa5)) << second << false << false << "";
    QTest::newRow("the first sync answered, then a close")
        << compositor + done(3) << second << true << false << "";
    QTest::newRow("silence") << QByteArray() << second << false << false << "";
}

void TestCompositorSocket::answers()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, hangsUp);
    QFETCH(bool, byteByByte);
    QFETCH(QString, offers);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wayland-test"));
    std::optional<CompositorSocket::Globals> globals;
    {
        StandIn standIn(path, first, second, hangsUp, byteByByte);
        globals = CompositorSocket::ask(path.toStdString(), 200);
    }
    QCOMPARE(globals.has_value(), !offers.isEmpty());
    if (!globals)
        return;
    QStringList found;
    if (globals->dataControl)
        found << QStringLiteral("data-control");
    if (globals->decoratesWindows)
        found << QStringLiteral("decorations");
    if (globals->keepsSelection)
        found << QStringLiteral("keeps");
    QCOMPARE(found.join(u' '), offers);
}

void TestCompositorSocket::displayPath_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QByteArray>("path");

    // A socket's name holds 107 bytes and its terminating zero.
    const QByteArray longest = '/' + QByteArray(106, 'w');
    QTest::newRow("a name in the runtime directory")
        << QByteArray("wayland-1") << QByteArray("/run/user/7")
        << QByteArray("/run/user/7/wayland-1");
    QTest::newRow("a full path") << QByteArray("/tmp/w") << QByteArray("/run/user/7")
                                 << QByteArray("/tmp/w");
    QTest::newRow("the longest a socket's name can be") << longest << QByteArray() << longest;
    QTest::newRow("one byte longer") << longest + 'w' << QByteArray() << QByteArray();
    QTest::newRow("too long with the runtime directory")
        << QByteArray(100, 'w') << QByteArray("/run/user/7") << QByteArray();
    QTest::newRow("a name without a runtime directory")
        << QByteArray("wayland-1") << QByteArray() << QByteArray();
    QTest::newRow("none") << QByteArray() << QByteArray("/run/user/7") << QByteArray();
}

void TestCompositorSocket::displayPath()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, runtime);
    QFETCH(QByteArray, path);

    qputenv("WAYLAND_DISPLAY", display);
    qputenv("XDG_RUNTIME_DIR", runtime);
    QCOMPARE(QByteArray::fromStdString(CompositorSocket::displayPath()), path);
}

QTEST_GUILESS_MAIN(TestCompositorSocket)
#include "tst_compositorsocket.moc"
