// The one line a failed start prints: from what Qt logged and what the libraries below it wrote
// while the platform was being brought up, the real cause. The traces are those of real failed
// starts.
#include "startup.h"

#include <QTest>

namespace {

const QString noPlugin = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: wayland-egl, minimal, offscreen, xcb, wayland.\n");
const QString noDisplay
    = QStringLiteral("no display can be reached (is DISPLAY or WAYLAND_DISPLAY set?)");

QString loadFailed(const char *plugin)
{
    return QStringLiteral("qt.qpa.plugin|Could not load the Qt platform plugin \"%1\" in \"\" "
                          "even though it was found.")
        .arg(QLatin1String(plugin));
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void cause_data();
    void cause();
    void waylandLeftOut();
    void noise_data();
    void noise();
    void shown_data();
    void shown();
    void scale_data();
    void scale();
    void stall_data();
    void stall();
    void lastLine_data();
    void lastLine();
};

void TestStartup::cause_data()
{
    // Messages as "category|text"; the last is always Qt's fatal one.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("libraryOutput");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("reason");

    const QString fatal = QStringLiteral("default|") + noPlugin;
    QTest::newRow("a platform that does not exist")
        << QStringList{"qt.qpa.plugin|Could not find the Qt platform plugin \"bogus\" in \"\"",
                       fatal}
        << ""
        << ""
        << "QT_QPA_PLATFORM asks for the platform \"bogus\", which is not installed "
           "(installed: wayland-egl, minimal, offscreen, xcb, wayland)";
    QTest::newRow("a wrong cookie")
        << QStringList{"qt.qpa.xcb|could not connect to display :7", loadFailed("xcb"), fatal}
        << "Invalid MIT-MAGIC-COOKIE-1 key\n"
        << ""
        << "the X server at :7 refused the connection: not authorised (is XAUTHORITY right?)";
    QTest::newRow("no cookie at all")
        << QStringList{"qt.qpa.xcb|could not connect to display :0.0", loadFailed("xcb"), fatal}
        << "Authorization required, but no authorization protocol specified\n\n"
        << ""
        << "the X server at :0.0 refused the connection: not authorised (is XAUTHORITY right?)";
    QTest::newRow("a full server")
        << QStringList{"qt.qpa.xcb|could not connect to display :1", loadFailed("xcb"), fatal}
        << "Maximum number of clients reached"
        << ""
        << "the X server at :1 refused the connection: it has the most clients it takes";
    QTest::newRow("no server behind DISPLAY")
        << QStringList{"qt.qpa.xcb|could not connect to display :55", loadFailed("xcb"), fatal}
        << ""
        << ""
        << "no X server answers at DISPLAY=:55";
    QTest::newRow("no DISPLAY") << QStringList{"qt.qpa.xcb|could not connect to display ",
                                               loadFailed("xcb"),
                                               fatal}
                                << ""
                                << "" << noDisplay;
    QTest::newRow("a Wayland session's environment, nothing set")
        << QStringList{"|Failed to create wl_display (No such file or directory)",
                       loadFailed("wayland"),
                       "qt.qpa.xcb|could not connect to display ",
                       loadFailed("xcb"),
                       fatal}
        << "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
        << "" << noDisplay;
    QTest::newRow("no compositor behind WAYLAND_DISPLAY")
        << QStringList{"|Failed to create wl_display (No such file or directory)",
                       loadFailed("wayland"),
                       fatal}
        << ""
        << "wayland-5"
        << "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-5";
    QTest::newRow("WAYLAND_DISPLAY without XDG_RUNTIME_DIR")
        << QStringList{"|Failed to create wl_display (No such file or directory)",
                       loadFailed("wayland"),
                       fatal}
        << "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
        << "wayland-0"
        << "the Wayland display wayland-0 cannot be found: XDG_RUNTIME_DIR is not set or not "
           "valid";
    QTest::newRow("both platforms named, both fail")
        << QStringList{"|Failed to create wl_display (No such file or directory)",
                       loadFailed("wayland"),
                       "qt.qpa.xcb|could not connect to display :55",
                       loadFailed("xcb"),
                       fatal}
        << ""
        << "wayland-5"
        << "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-5; no X server answers "
           "at DISPLAY=:55";
    QTest::newRow("a plugin whose libraries are missing")
        << QStringList{loadFailed("xcb"), fatal} << ""
        << ""
        << "the platform plugin \"xcb\" cannot be loaded (a library it needs may be missing)";
    QTest::newRow("a thread that cannot be created, whatever follows")
        << QStringList{"|QThread::start: Thread creation error (Resource temporarily unavailable)",
                       "qt.qpa.xcb|could not connect to display :7",
                       fatal}
        << ""
        << ""
        << "a thread cannot be created (Resource temporarily unavailable)";
    QTest::newRow("something else: Qt's own first words")
        << QStringList{"qt.qpa.eglfs|EGL_BAD_DISPLAY\nmore", fatal} << ""
        << ""
        << "EGL_BAD_DISPLAY";
}

void TestStartup::cause()
{
    QFETCH(QStringList, messages);
    QFETCH(QString, libraryOutput);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, reason);

    Huevane::StartTrace trace;
    for (const QString &message : std::as_const(messages))
        trace.messages.append({message.section(u'|', 0, 0), message.section(u'|', 1)});
    trace.libraryOutput = libraryOutput;
    trace.waylandDisplay = waylandDisplay;
    const QString found = Huevane::startFailureReason(trace);
    QCOMPARE(found, reason);
    QVERIFY(!found.contains(u'\n'));
}

// Wayland left out of the start: set aside before Qt was asked, or broken once Qt had it, after
// which Qt ends the process itself. Either way the line names the compositor as well.
void TestStartup::waylandLeftOut()
{
    Huevane::StartTrace trace;
    trace.waylandDisplay = QStringLiteral("wayland-9");
    trace.waylandSetAside = true;
    trace.messages
        = {{QStringLiteral("qt.qpa.xcb"), QStringLiteral("could not connect to display :55")},
           {QStringLiteral("default"), noPlugin}};
    QCOMPARE(Huevane::startFailureReason(trace),
             "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9; no X server answers at "
             "DISPLAY=:55");

    const QString broke
        = QStringLiteral("The Wayland connection broke. Did the Wayland compositor die?");
    const QString failed = QStringLiteral(
        "The Wayland connection experienced a fatal error: Value too large for defined data type");
    trace.waylandSetAside = false;
    trace.messages = {{QString(), broke}};
    QCOMPARE(Huevane::startFailureReason(trace),
             "the Wayland compositor at WAYLAND_DISPLAY=wayland-9 broke the connection");
    trace.messages = {{QString(), failed}};
    QCOMPARE(Huevane::startFailureReason(trace),
             "the connection to the Wayland compositor at WAYLAND_DISPLAY=wayland-9 failed (Value "
             "too large for defined data type)");
}

void TestStartup::noise_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("noise");

    QTest::newRow("runtime dir unset")
        << "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-me'" << true;
    QTest::newRow("runtime dir open to all")
        << "QStandardPaths: wrong permissions on runtime directory /run/x, 0755 instead of 0700"
        << true;
    QTest::newRow("fontconfig file missing")
        << "Fontconfig error: Cannot load default config file: No such file: (null)" << true;
    QTest::newRow("a platform on the list that is not there")
        << "qt.qpa.plugin: Could not find the Qt platform plugin \"bogus\" in \"\"" << true;
    QTest::newRow("a compositor without EGL")
        << "qt.qpa.wayland: Failed to initialize EGL display 3001" << true;
    QTest::newRow("Wayland tried first, no compositor")
        << "Failed to create wl_display (No such file or directory)" << true;
    QTest::newRow("a protocol trace")
        << "[1234.567]  -> wl_display@1.get_registry(new id wl_registry@2)" << false;
    QTest::newRow("another fontconfig error")
        << "Fontconfig error: \"/etc/fonts/conf.d/x.conf\", line 3: syntax error" << false;
    QTest::newRow("a locale fontconfig cannot name")
        << "Fontconfig warning: ignoring garbage: not a valid language tag" << true;
    QTest::newRow("another fontconfig warning")
        << "Fontconfig warning: ignoring unknown element \"x\"" << false;
    QTest::newRow("the remark quoted, not at the start")
        << "huevane: QStandardPaths: something" << false;
}

void TestStartup::noise()
{
    QFETCH(QString, line);
    QFETCH(bool, noise);
    QCOMPARE(Huevane::isStartNoise(line), noise);
}

void TestStartup::shown_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    const QString eighty = QString(80, u'x');
    QTest::newRow("plain") << ":0"
                           << ":0";
    QTest::newRow("escape sequences and a bell") << QStringLiteral("\x1b]2;title\a\x1b[2J:0")
                                                 << QStringLiteral("\\x1b]2;title\\x07\\x1b[2J:0");
    QTest::newRow("a C1 control and a direction override")
        << QStringLiteral("a\u009bb\u202ec") << QStringLiteral("a\\x9bb\\u202ec");
    QTest::newRow("eighty characters stay whole") << eighty << eighty;
    QTest::newRow("eighty-one are cut") << eighty + u'y' << QString(77, u'x') + "...";
    QTest::newRow("an escape is not cut in two")
        << QString(75, u'x') + QStringLiteral("\x1b\x1b\x1b") << QString(75, u'x') + "...";
    QTest::newRow("nor is a character outside the BMP")
        << QString(76, u'x') + QStringLiteral("\U0001F600\U0001F600\U0001F600")
        << QString(76, u'x') + "...";
}

void TestStartup::shown()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(Huevane::shownValue(value), shown);
}

void TestStartup::scale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fit");

    const QStringList factors = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"};
    for (const QString &name : factors) {
        for (const char *value : {"1", "2", "1.5", " 0.25", "4", ""})
            QTest::addRow("%s=%s", qPrintable(name), value) << name << value << true;
        for (const char *value : {"-1", "0", "nan", "inf", "1e9", "0.001", "4.01", "abc", "2x"})
            QTest::addRow("%s=%s", qPrintable(name), value) << name << value << false;
    }
    const QString screens = "QT_SCREEN_SCALE_FACTORS";
    QTest::newRow("screens by name") << screens << "HDMI-1=2;DP-1=1.5;" << true;
    QTest::newRow("one screen's factor unfit") << screens << "HDMI-1=2;DP-1=-1" << false;
    QTest::newRow("a name without a factor") << screens << "HDMI-1=" << false;
    const QString dpi = "QT_FONT_DPI";
    for (const char *value : {"96", "24", "384", "192"})
        QTest::addRow("%s=%s", qPrintable(dpi), value) << dpi << value << true;
    for (const char *value : {"1000000", "0", "-96", "96.5", "23", "385", "x"})
        QTest::addRow("%s=%s", qPrintable(dpi), value) << dpi << value << false;
}

void TestStartup::scale()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, fit);
    QCOMPARE(Huevane::scaleProblem(name, value).isEmpty(), fit);
}

void TestStartup::stall_data()
{
    // `platform` is QT_QPA_PLATFORM's list before Qt has chosen, the chosen platform after.
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("reason");

    const auto row = [](const char *name,
                        bool chosen,
                        const char *platform,
                        const char *display,
                        const char *wayland,
                        const char *reason) {
        QTest::newRow(name) << chosen << QString(platform) << QString(display) << QString(wayland)
                            << QString(reason);
    };
    row("Qt's own list, both named",
        false,
        "",
        ":0",
        "wayland-1",
        "the Wayland compositor at WAYLAND_DISPLAY=wayland-1 or the X server at DISPLAY=:0 does "
        "not answer");
    row("the list names X alone",
        false,
        "xcb",
        ":0",
        "wayland-1",
        "the X server at DISPLAY=:0 does not answer");
    row("no server named", false, "", "", "", "the display server does not answer");
    row("X chosen, its name escaped",
        true,
        "xcb",
        ":0\x1b[2J",
        "wayland-1",
        "the X server at DISPLAY=:0\\x1b[2J stopped answering");
    row("a Wayland plugin chosen",
        true,
        "wayland-egl",
        ":0",
        "wayland-1",
        "the Wayland compositor at WAYLAND_DISPLAY=wayland-1 stopped answering");
    row("a platform without a server",
        true,
        "offscreen",
        ":0",
        "",
        "the start made no progress for 5 s");
}

void TestStartup::stall()
{
    QFETCH(bool, chosen);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, reason);
    QCOMPARE(chosen ? Huevane::stoppedServer(platform, display, wayland)
                    : Huevane::silentServer(platform, display, wayland),
             reason);
}

void TestStartup::lastLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");

    QTest::newRow("a thread that cannot be created")
        << int(QtWarningMsg)
        << "QThread::start: Thread creation error (Resource temporarily unavailable)"
        << "huevane: cannot go on: a thread cannot be created (Resource temporarily unavailable)";
    QTest::newRow("a fatal message") << int(QtFatalMsg) << "cannot mix incompatible Qt library"
                                     << "huevane: cannot mix incompatible Qt library";
    QTest::newRow("a Wayland connection that broke")
        << int(QtWarningMsg) << "The Wayland connection broke. Did the Wayland compositor die?"
        << "huevane: cannot go on: the Wayland compositor at WAYLAND_DISPLAY=wayland-9 broke "
           "the connection";
    QTest::newRow("a warning passes") << int(QtWarningMsg) << "QPainter::begin: x" << QString();
}

void TestStartup::lastLine()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, line);
    const QString found = Huevane::lastLine(QtMsgType(type), message, QStringLiteral("wayland-9"));
    QCOMPARE(found, line);
    QCOMPARE(found.isNull(), line.isNull());
    QCOMPARE(Huevane::endsStart(QtMsgType(type), message), !line.isNull());
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
