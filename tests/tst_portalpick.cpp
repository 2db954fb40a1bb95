// The portal pick against a stand-in portal on a private session bus: every answer a portal
// may give, and a request that outlives its window.
#include "colour.h"
#include "messages.h"
#include "portalpick.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using Desktop::PickAnswer;
using Kind = PickAnswer::Kind;

Q_DECLARE_METATYPE(Kind)

namespace {

// A bus that activates nothing: "no service" must not start the machine's real portal.
const char busConfig[] = "<!DOCTYPE busconfig PUBLIC"
                         " \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:dir=%1</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n";

constexpr int deadlineMs = 20000;

} // namespace

class TestPortalPick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void requestOutlivedByNothing();
    void noSessionBus();

private:
    // Starts the stand-in with ARGS and waits until it owns the portal's name.
    std::unique_ptr<QProcess> startStandIn(const QStringList &arguments);
    // Waits for a line of the stand-in that starts with `prefix`.
    bool standInSaid(QProcess &standIn, const QString &prefix);

    QTemporaryDir m_dir;
    QProcess m_bus;
};

void TestPortalPick::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QByteArray(busConfig).replace("%1", m_dir.path().toUtf8()));
    config.close();
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(),
                 QStringLiteral("--nofork"),
                 QStringLiteral("--nopidfile"),
                 QStringLiteral("--print-address=1")});
    QVERIFY2(m_bus.waitForStarted(deadlineMs), "dbus-daemon did not start (scripts/deps.sh test)");
    QTRY_VERIFY2_WITH_TIMEOUT(m_bus.canReadLine(), "dbus-daemon to print its address", deadlineMs);
    const auto address = m_bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

void TestPortalPick::cleanupTestCase()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(deadlineMs);
    }
}

std::unique_ptr<QProcess> TestPortalPick::startStandIn(const QStringList &arguments)
{
    auto standIn = std::make_unique<QProcess>();
    standIn->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standIn->start(QStringLiteral(HUEVANE_PORTAL_STANDIN), arguments);
    if (!standInSaid(*standIn, QStringLiteral("ready")))
        return nullptr;
    return standIn;
}

bool TestPortalPick::standInSaid(QProcess &standIn, const QString &prefix)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!deadline.hasExpired()) {
        while (standIn.canReadLine()) {
            if (QString::fromUtf8(standIn.readLine()).startsWith(prefix))
                return true;
        }
        if (standIn.state() == QProcess::NotRunning)
            return false;
        standIn.waitForReadyRead(100);
    }
    qWarning("the stand-in portal printed no line starting with \"%s\"", qPrintable(prefix));
    return false;
}

void TestPortalPick::answers_data()
{
    QTest::addColumn<QStringList>("standIn"); // empty: no portal on the bus
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Colour::TColor>("colour");
    QTest::addColumn<QString>("message");

    const auto unsupported = QString::fromUtf8(Huevane::Messages::pickUnsupported);
    const auto noAnswer = QString::fromUtf8(Huevane::Messages::pickNoAnswer);
    const auto failed = QString::fromUtf8(Huevane::Messages::pickFailed);
    const auto orange = Colour::composeColour(255, 128, 0);

    QTest::newRow("a colour") << QStringList{"1,0.5,0"} << Kind::Taken << orange << QString();
    QTest::newRow("a colour before the call's reply")
        << QStringList{"1,0.5,0", "--early"} << Kind::Taken << orange << QString();
    QTest::newRow("a colour on the portal's own path")
        << QStringList{"1,0.5,0", "--own-path"} << Kind::Taken << orange << QString();
    QTest::newRow("cancelled") << QStringList{"cancel"} << Kind::Cancelled << 0u << QString();
    QTest::newRow("ended otherwise") << QStringList{"other"} << Kind::Failed << 0u << failed;
    QTest::newRow("an error reply") << QStringList{"error"} << Kind::Failed << 0u << failed;
    QTest::newRow("no colour") << QStringList{"nocolour"} << Kind::Failed << 0u << noAnswer;
    QTest::newRow("a colour as text") << QStringList{"string"} << Kind::Failed << 0u << noAnswer;
    QTest::newRow("a colour of integers") << QStringList{"ints"} << Kind::Failed << 0u << noAnswer;
    QTest::newRow("two fractions") << QStringList{"1,0.5"} << Kind::Failed << 0u << noAnswer;
    QTest::newRow("NaN") << QStringList{"nan,0,0"} << Kind::Failed << 0u << noAnswer;
    QTest::newRow("out of range") << QStringList{"1.5,0,0"} << Kind::Failed << 0u << noAnswer;
    QTest::newRow("no PickColor") << QStringList{"nomethod"} << Kind::Failed << 0u << unsupported;
    QTest::newRow("no portal") << QStringList{} << Kind::Failed << 0u << unsupported;
}

void TestPortalPick::answers()
{
    QFETCH(QStringList, standIn);
    QFETCH(Kind, kind);
    QFETCH(Colour::TColor, colour);
    QFETCH(QString, message);

    std::unique_ptr<QProcess> portal;
    if (!standIn.isEmpty()) {
        portal = startStandIn(standIn);
        QVERIFY2(portal, "the stand-in portal did not start");
    }
    QObject context;
    int calls = 0;
    PickAnswer answer;
    Desktop::pickWithPortal(&context, [&](const PickAnswer &given) {
        ++calls;
        answer = given;
    });
    QCOMPARE(calls, 0); // never from inside the call
    QTRY_VERIFY2_WITH_TIMEOUT(calls > 0, "the pick's answer", deadlineMs);
    QCOMPARE(answer.kind, kind);
    QCOMPARE(answer.colour, colour);
    QCOMPARE(QString::fromStdString(answer.message), message);
    // Answered once: a late second response would have come by the time the bus has passed a
    // round trip on.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("x.y"));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    if (portal) {
        portal->kill();
        portal->waitForFinished(deadlineMs);
    }
}

// A portal that never answers: the window's end takes the request with it, the desktop's picker
// is told to close, and the answer never runs into the window that has gone.
void TestPortalPick::requestOutlivedByNothing()
{
    auto portal = startStandIn({QStringLiteral("silent")});
    QVERIFY2(portal, "the stand-in portal did not start");
    int calls = 0;
    auto context = std::make_unique<QObject>();
    Desktop::pickWithPortal(context.get(), [&](const PickAnswer &) { ++calls; });
    QVERIFY(standInSaid(*portal, QStringLiteral("PickColor")));
    // The call's reply is in once a later round trip is.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("x.y"));
    QCoreApplication::processEvents();
    context.reset();
    QVERIFY(standInSaid(*portal, QStringLiteral("Close /org/freedesktop/portal/desktop/request/")));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    portal->kill();
    portal->waitForFinished(deadlineMs);
}

// Where no session bus can be reached the pick fails at once, as on a desktop without a portal.
// The process's session bus is the first one it reaches, so this runs in a process of its own.
void TestPortalPick::noSessionBus()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/huevane-test-bus");
    QObject context;
    std::optional<PickAnswer> answer;
    Desktop::pickWithPortal(&context, [&](const PickAnswer &given) { answer = given; });
    QTRY_VERIFY2_WITH_TIMEOUT(answer.has_value(), "the pick's answer", deadlineMs);
    QCOMPARE(answer->kind, Kind::Failed);
    QCOMPARE(answer->message, std::string(Huevane::Messages::pickUnsupported));
}

QTEST_GUILESS_MAIN(TestPortalPick)
#include "tst_portalpick.moc"
