// The desktop portal's colour pick: one PickColor request on the session bus, answered once.
#include "portalpick.h"

#include "messages.h"
#include "pick.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>

namespace Desktop {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

PickAnswer failed(const char *message) { return {PickAnswer::Kind::Failed, 0, message}; }

// What a refused call means to the user: no portal, or one without the pick, is a desktop that
// cannot pick; one that let the call time out never answered; anything else is a failed pick.
PickAnswer answerOfError(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownObject:
    case QDBusError::NotSupported:
    case QDBusError::Disconnected:
        return failed(Huevane::Messages::pickUnsupported);
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return failed(Huevane::Messages::pickNoAnswer);
    default:
        // Names the bus daemon gives when activation finds no portal to start.
        if (error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn")))
            return failed(Huevane::Messages::pickUnsupported);
        return failed(Huevane::Messages::pickFailed);
    }
}

// The colour of a successful response: `color` is a struct of three doubles, 0 to 1. Anything
// else (missing, another type, a value out of range) is no answer: guessing would show a
// colour the user never picked.
PickAnswer answerOfColour(const QVariantMap &results)
{
    const auto found = results.constFind(QStringLiteral("color"));
    if (found == results.constEnd() || found->metaType() != QMetaType::fromType<QDBusArgument>())
        return failed(Huevane::Messages::pickNoAnswer);
    const auto argument = found->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return failed(Huevane::Messages::pickNoAnswer);
    double red = 0, green = 0, blue = 0;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    const auto colour = Colour::colourOfFractions(red, green, blue);
    if (!colour)
        return failed(Huevane::Messages::pickNoAnswer);
    return {PickAnswer::Kind::Taken, *colour, {}};
}

// One open request. A child of the caller's context, so that the context's end takes it, its
// signal subscriptions and its pending call along, and `done` can no longer run.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    PortalRequest(QObject *context, std::function<void(const PickAnswer &)> done)
        : QObject(context)
        , m_done(std::move(done))
    {}

    ~PortalRequest() override
    {
        // Left open by the window's end: the desktop's picker goes with it. Sent without a
        // reply wanted, so nothing waits on a portal that may never answer.
        if (!m_finished && !m_handle.isEmpty()) {
            auto close = QDBusMessage::createMethodCall(
                portalService, m_handle, requestInterface, QStringLiteral("Close"));
            close.setAutoStartService(false);
            m_bus.send(close);
        }
    }

    void start()
    {
        m_bus = QDBusConnection::sessionBus();
        if (!m_bus.isConnected()) {
            finishLater(failed(Huevane::Messages::pickUnsupported));
            return;
        }
        // The portal announces the end on a Request object whose path follows from our name on
        // the bus and a token we choose; listening there before the call cannot miss an answer
        // that comes before the call's reply.
        const auto token = QStringLiteral("huevane%1_%2")
                               .arg(++s_requests)
                               .arg(QRandomGenerator::global()->generate());
        auto sender = m_bus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        listenOn(QStringLiteral("%1/request/%2/%3").arg(portalPath, sender, token));

        auto call = QDBusMessage::createMethodCall(
            portalService, portalPath, screenshotInterface, QStringLiteral("PickColor"));
        call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError()) {
                finish(answerOfError(reply.error()));
                return;
            }
            // A portal older than the predicted paths makes up its own: listen there too.
            listenOn(reply.value().path());
        });
    }

public slots:
    void response(uint code, const QVariantMap &results)
    {
        switch (code) {
        case 0:
            finish(answerOfColour(results));
            break;
        case 1:
            finish({PickAnswer::Kind::Cancelled, 0, {}});
            break;
        default:
            finish(failed(Huevane::Messages::pickFailed));
            break;
        }
    }

private:
    // Subscribes to the end of the request at `path` too: the handle the call returns is the
    // request's own, and the one Close goes to.
    void listenOn(const QString &path)
    {
        if (path.isEmpty())
            return;
        m_handle = path;
        if (m_finished || m_paths.contains(path))
            return;
        m_paths.append(path);
        m_bus.connect(portalService,
                      path,
                      requestInterface,
                      QStringLiteral("Response"),
                      this,
                      SLOT(response(uint, QVariantMap)));
    }

    void finishLater(const PickAnswer &answer)
    {
        QTimer::singleShot(0, this, [this, answer] { finish(answer); });
    }

    // The first end counts; the request then goes, and with it its subscription.
    void finish(const PickAnswer &answer)
    {
        if (m_finished)
            return;
        m_finished = true;
        deleteLater();
        const auto done = std::move(m_done);
        done(answer);
    }

    static inline unsigned s_requests = 0;

    std::function<void(const PickAnswer &)> m_done;
    QDBusConnection m_bus{QString()};
    QStringList m_paths;
    QString m_handle;
    bool m_finished = false;
};

} // namespace

void pickWithPortal(QObject *context, std::function<void(const PickAnswer &)> done)
{
    auto *request = new PortalRequest(context, std::move(done));
    request->start();
}

} // namespace Desktop

#include "portalpick.moc"
