// Qt's start-up messages read into one line, and the texts of a start that fails or stalls.
#include "startup.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace Huevane {

namespace {

const QLatin1String threadFailed("QThread::start: Thread creation error");
const QLatin1String waylandBroke("The Wayland connection broke");
const QLatin1String waylandFailed("The Wayland connection experienced a fatal error: ");

// What Qt's message says of a Wayland connection that broke, after which Qt ends the process;
// null for any other message.
QString waylandEnded(const QString &message, const QString &wayland)
{
    if (message.startsWith(waylandBroke))
        return QStringLiteral("the Wayland compositor at WAYLAND_DISPLAY=%1 broke the connection")
            .arg(shownValue(wayland));
    if (message.startsWith(waylandFailed))
        return QStringLiteral("the connection to the Wayland compositor at WAYLAND_DISPLAY=%1 "
                              "failed (%2)")
            .arg(shownValue(wayland), shownValue(message.mid(waylandFailed.size()).trimmed()));
    return {};
}

bool anyOf(const QString &text, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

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

QString noCompositorAt(const QString &wayland)
{
    return QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1")
        .arg(shownValue(wayland));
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
    if (trace.waylandSetAside)
        reasons << noCompositorAt(trace.waylandDisplay);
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
                reasons << noCompositorAt(trace.waylandDisplay);
            }
        } else if (const QString ended = waylandEnded(message.text, trace.waylandDisplay);
                   !ended.isNull()) {
            reasons << ended;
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
        // Without EGL the Wayland platform draws into shared memory instead.
        "qt.qpa.wayland: Failed to initialize EGL display ",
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

QString startFailedLine(const QString &reason)
{
    return QStringLiteral("huevane: cannot open a window: %1").arg(reason);
}

QByteArray withoutStartNoise(const QByteArray &output)
{
    QByteArray kept;
    for (const QByteArray &line : output.split('\n')) {
        if (!isStartNoise(QString::fromLocal8Bit(line)))
            kept += line + '\n';
    }
    kept.chop(1); // split() gives one more piece than there are newlines
    return kept;
}

bool endsStart(QtMsgType type, QStringView message)
{
    return type == QtFatalMsg || message.startsWith(threadFailed)
           || message.startsWith(waylandBroke) || message.startsWith(waylandFailed);
}

QString lastLine(QtMsgType type, const QString &message, const QString &wayland)
{
    if (const QString ended = waylandEnded(message, wayland); !ended.isNull())
        return QStringLiteral("huevane: cannot go on: %1").arg(ended);
    if (message.startsWith(threadFailed))
        return QStringLiteral("huevane: cannot go on: a thread cannot be created (%1)")
            .arg(message.mid(threadFailed.size()).trimmed().remove(u'(').remove(u')'));
    if (type == QtFatalMsg)
        return QStringLiteral("huevane: %1").arg(message);
    return {};
}

QString silentServer(const QString &platforms, const QString &display, const QString &wayland)
{
    QStringList servers;
    if (!wayland.isEmpty() && (platforms.isEmpty() || platforms.contains(u"wayland")))
        servers << QStringLiteral("the Wayland compositor at WAYLAND_DISPLAY=%1")
                       .arg(shownValue(wayland));
    if (!display.isEmpty() && (platforms.isEmpty() || platforms.contains(u"xcb")))
        servers << QStringLiteral("the X server at DISPLAY=%1").arg(shownValue(display));
    if (servers.isEmpty())
        return QStringLiteral("the display server does not answer");
    return servers.join(QStringLiteral(" or ")) + QStringLiteral(" does not answer");
}

QString stoppedServer(const QString &platform, const QString &display, const QString &wayland)
{
    if (platform == u"xcb")
        return QStringLiteral("the X server at DISPLAY=%1 stopped answering")
            .arg(shownValue(display));
    if (platform.startsWith(u"wayland"))
        return QStringLiteral("the Wayland compositor at WAYLAND_DISPLAY=%1 stopped answering")
            .arg(shownValue(wayland));
    return QStringLiteral("the start made no progress for %1 s").arg(stallSeconds);
}

} // namespace Huevane
