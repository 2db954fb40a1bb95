// A stand-in desktop portal for the tests: answers Screenshot.PickColor the way it is told to.
//
// Usage: portalstandin MODE [--early] [--own-path]
//   MODE: R,G,B (three fractions, taken as given: "nan" and "1.5" are answers too), cancel,
//   other (response 2), error (an error reply), nocolour, string, ints (a colour of another
//   type), silent (a handle, and never a response), nomethod (no PickColor at all).
//   --early answers before the call's reply, on the path the caller predicts; --own-path
//   answers on a path of the portal's own, as portals that predate predicted paths do.
// It prints "ready" once it owns the portal's name, "PickColor TOKEN" for every call and
// "Close PATH" for every request closed, so that a test waits on those lines.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <memory>

#include <cstdio>

namespace {

const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class StandIn : public QDBusVirtualObject
{
public:
    StandIn(QString mode, bool early, bool ownPath)
        : m_mode(std::move(mode))
        , m_early(early)
        , m_ownPath(ownPath)
    {}

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &bus) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.member() == QLatin1String("Close")
            && message.interface() == QLatin1String("org.freedesktop.portal.Request")) {
            say(QStringLiteral("Close %1").arg(message.path()));
            bus.send(message.createReply());
            return true;
        }
        if (message.path() != desktopPath || m_mode == QLatin1String("nomethod")
            || message.interface() != QLatin1String("org.freedesktop.portal.Screenshot")
            || message.member() != QLatin1String("PickColor"))
            return false;
        pickColor(message, bus);
        return true;
    }

private:
    void pickColor(const QDBusMessage &message, const QDBusConnection &bus)
    {
        const auto arguments = message.arguments();
        const auto options = arguments.value(1).value<QDBusArgument>();
        QVariantMap map;
        options >> map;
        const auto token = map.value(QStringLiteral("handle_token")).toString();
        say(QStringLiteral("PickColor %1").arg(token));
        if (m_mode == QLatin1String("error")) {
            bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                              QStringLiteral("the stand-in refuses")));
            return;
        }
        auto sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const auto handle
            = m_ownPath ? QStringLiteral("%1/request/standin/%2").arg(desktopPath).arg(++m_calls)
                        : QStringLiteral("%1/request/%2/%3").arg(desktopPath, sender, token);
        const auto reply = message.createReply(QVariant::fromValue(QDBusObjectPath(handle)));
        if (!m_early)
            bus.send(reply);
        if (m_mode == QLatin1String("silent")) {
        } else if (m_ownPath) {
            // The caller can only listen on this path once it has the reply: the answer waits
            // until it does, as a person at the desktop's picker would.
            m_waiting.insert(handle, response(handle, message.service()));
        } else {
            bus.send(response(handle, message.service()));
        }
        if (m_early)
            bus.send(reply);
    }

public:
    // Told of every AddMatch on the bus: one for a waiting request's path lets its answer go.
    void subscribed(const QString &rule, const QDBusConnection &bus)
    {
        for (auto waiting = m_waiting.begin(); waiting != m_waiting.end(); ++waiting) {
            if (rule.contains(QStringLiteral("path='%1'").arg(waiting.key()))) {
                bus.send(waiting.value());
                m_waiting.erase(waiting);
                return;
            }
        }
    }

private:
    QDBusMessage response(const QString &handle, const QString &destination) const
    {
        auto signal
            = QDBusMessage::createTargetedSignal(destination,
                                                 handle,
                                                 QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Response"));
        uint code = 0;
        QVariantMap results;
        if (m_mode == QLatin1String("cancel")) {
            code = 1;
        } else if (m_mode == QLatin1String("other")) {
            code = 2;
        } else if (m_mode == QLatin1String("string")) {
            results[QStringLiteral("color")] = QStringLiteral("#FF8000");
        } else if (m_mode == QLatin1String("ints")) {
            QDBusArgument colour;
            colour.beginStructure();
            colour << 255 << 128 << 0;
            colour.endStructure();
            results[QStringLiteral("color")] = QVariant::fromValue(colour);
        } else if (m_mode != QLatin1String("nocolour")) {
            const auto parts = m_mode.split(QLatin1Char(','));
            QDBusArgument colour;
            colour.beginStructure();
            for (const auto &part : parts)
                colour << part.toDouble();
            colour.endStructure();
            results[QStringLiteral("color")] = QVariant::fromValue(colour);
        }
        signal << code << results;
        return signal;
    }

    QString m_mode;
    bool m_early;
    bool m_ownPath;
    int m_calls = 0;
    QHash<QString, QDBusMessage> m_waiting;
};

// Watches the bus's AddMatch calls on a connection of its own, which as a monitor may send
// nothing: every message it is shown is taken without a reply.
class MatchWatch : public QDBusVirtualObject
{
public:
    MatchWatch(StandIn &standIn, QDBusConnection portalBus)
        : m_standIn(standIn)
        , m_portalBus(std::move(portalBus))
    {}

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.member() == QLatin1String("AddMatch") && !message.arguments().isEmpty())
            m_standIn.subscribed(message.arguments().first().toString(), m_portalBus);
        return true;
    }

private:
    StandIn &m_standIn;
    QDBusConnection m_portalBus;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto arguments = app.arguments().mid(1);
    const bool early = arguments.removeAll(QStringLiteral("--early")) > 0;
    const bool ownPath = arguments.removeAll(QStringLiteral("--own-path")) > 0;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: portalstandin MODE [--early] [--own-path]\n");
        return 2;
    }
    auto bus = QDBusConnection::sessionBus();
    StandIn standIn(arguments.first(), early, ownPath);
    if (!bus.registerVirtualObject(desktopPath, &standIn, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr,
                     "portalstandin: cannot serve the portal: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::unique_ptr<MatchWatch> watch;
    if (ownPath) {
        auto monitor
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("monitor"));
        watch = std::make_unique<MatchWatch>(standIn, bus);
        const auto become
            = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                             QStringLiteral("/org/freedesktop/DBus"),
                                             QStringLiteral("org.freedesktop.DBus.Monitoring"),
                                             QStringLiteral("BecomeMonitor"));
        const auto reply = monitor.call(QDBusMessage(become)
                                        << QStringList{QStringLiteral("member='AddMatch'")} << 0u);
        if (reply.type() == QDBusMessage::ErrorMessage
            || !monitor.registerVirtualObject(
                QStringLiteral("/"), watch.get(), QDBusConnection::SubPath)) {
            std::fprintf(stderr,
                         "portalstandin: cannot watch the bus: %s\n",
                         qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    say(QStringLiteral("ready"));
    return app.exec();
}
