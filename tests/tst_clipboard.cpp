// "Clipboard": which gestures export, what is placed, what a refused clipboard does, and how
// the end of a keeper process is read.
#include "Unit1.h"
#include "displayplatform.h"
#include "keeperprocess.h"
#include "modalcatcher.h"
#include "tclipboard.h"
#include "waylandhandover.h"
#include "x11handover.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The real export over Qt's clipboard, with the one platform fact the offscreen platform cannot
// give made settable: whether the system took our text.
class RecordingClipboard : public TClipboard
{
public:
    void setAsText(const QString &text) override
    {
        ++attempts;
        TClipboard::setAsText(text);
        placed.append(text);
    }

    bool refuse = false;
    int attempts = 0;
    QStringList placed;

protected:
    bool systemServesOurText() const override { return !refuse; }
};

} // namespace

class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placesTheCodeShown_data();
    void placesTheCodeShown();
    void gestures_data();
    void gestures();
    void refusedClipboardIsReportedAndChangesNothing();
    void platforms_data();
    void platforms();
    void keeperProcesses_data();
    void keeperProcesses();

private:
    std::unique_ptr<TForm1> m_form;
    RecordingClipboard *m_clipboard = nullptr;
};

void TestClipboard::init()
{
    m_clipboard = new RecordingClipboard;
    delete SetClipboard(m_clipboard);
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier contents"));
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestClipboard::cleanup()
{
    m_form.reset();
    delete SetClipboard(nullptr);
    m_clipboard = nullptr;
}

void TestClipboard::placesTheCodeShown_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QString>("code");

    QTest::newRow("at start") << 255 << 255 << 255 << QString() << "#FFFFFF";
    QTest::newRow("sliders") << 255 << 128 << 0 << QString() << "#FF8000";
    QTest::newRow("olive swatch") << 255 << 255 << 255 << "Shape5"
                                  << "#808000";
}

void TestClipboard::placesTheCodeShown()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, swatch);
    QFETCH(QString, code);

    const Ui::TForm1 &ui = m_form->controls();
    ui.ScrollBar1->setPosition(red);
    ui.ScrollBar2->setPosition(green);
    ui.ScrollBar3->setPosition(blue);
    if (!swatch.isEmpty())
        QTest::mouseClick(m_form->findChild<TShape *>(swatch), Qt::LeftButton);

    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    QCOMPARE(m_clipboard->placed, QStringList{code});
    QCOMPARE(QGuiApplication::clipboard()->text(), code);

    // A second click places the same single text again.
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    QCOMPARE(m_clipboard->placed, QStringList({code, code}));
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
}

void TestClipboard::gestures_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("exports");

    QTest::newRow("left click") << "left" << 1;
    QTest::newRow("Space") << "space" << 1;
    QTest::newRow("Enter") << "return" << 1;
    QTest::newRow("keypad Enter") << "enter" << 1;
    QTest::newRow("right click") << "right" << 0;
    QTest::newRow("middle click") << "middle" << 0;
    QTest::newRow("left press released away") << "away" << 0;
    QTest::newRow("Shift+Enter") << "shift" << 0;
    QTest::newRow("Ctrl+Enter") << "ctrl" << 0;
    QTest::newRow("Alt+Enter") << "alt" << 0;
    QTest::newRow("Enter on a slider") << "slider" << 0;
    QTest::newRow("Escape") << "escape" << 0;
}

void TestClipboard::gestures()
{
    QFETCH(QString, gesture);
    QFETCH(int, exports);

    TButton *button = m_form->controls().Button1;
    QTRY_COMPARE(QApplication::focusWidget(), button);
    if (gesture == u"left") {
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (gesture == u"right") {
        QTest::mouseClick(button, Qt::RightButton);
    } else if (gesture == u"middle") {
        QTest::mouseClick(button, Qt::MiddleButton);
    } else if (gesture == u"away") {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
    } else if (gesture == u"space") {
        QTest::keyClick(button, Qt::Key_Space);
    } else if (gesture == u"return") {
        QTest::keyClick(button, Qt::Key_Return);
    } else if (gesture == u"enter") {
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    } else if (gesture == u"shift") {
        QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
    } else if (gesture == u"ctrl") {
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    } else if (gesture == u"alt") {
        QTest::keyClick(button, Qt::Key_Return, Qt::AltModifier);
    } else if (gesture == u"slider") {
        m_form->controls().ScrollBar1->setFocus();
        QTest::keyClick(m_form->controls().ScrollBar1, Qt::Key_Return);
    } else if (gesture == u"escape") {
        QTest::keyClick(button, Qt::Key_Escape);
    }
    QCOMPARE(m_clipboard->attempts, exports);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             exports ? QStringLiteral("#FFFFFF") : QStringLiteral("earlier contents"));
}

void TestClipboard::refusedClipboardIsReportedAndChangesNothing()
{
    const Ui::TForm1 &ui = m_form->controls();
    ui.ScrollBar2->setPosition(128);
    m_clipboard->refuse = true;
    {
        ModalCatcher catcher;
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
        QCOMPARE(catcher.reports().size(), 1);
        QCOMPARE(catcher.reports().first().caption, QStringLiteral("Huevane"));
        QCOMPARE(catcher.reports().first().text,
                 QStringLiteral("クリップボードを開くことができません."));
    }
    QVERIFY(m_clipboard->placed.isEmpty());
    QCOMPARE(ui.Panel1->caption(), QStringLiteral("#FF80FF"));
    QCOMPARE(ui.ScrollBar1->position(), 255);
    QCOMPARE(ui.ScrollBar2->position(), 128);
    QCOMPARE(ui.ScrollBar3->position(), 255);

    // Nothing is retried behind the user's back; the next click tries again.
    m_clipboard->refuse = false;
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    QCOMPARE(m_clipboard->attempts, 2);
    QCOMPARE(m_clipboard->placed, QStringList{QStringLiteral("#FF80FF")});
}

// Which platform the program runs on, told once for the export and the frame, and the keeper
// the hand-over for it starts.
void TestClipboard::platforms_data()
{
    using Desktop::DisplayPlatform;
    QTest::addColumn<QString>("qtPlatform");
    QTest::addColumn<bool>("waylandDisplay");
    QTest::addColumn<DisplayPlatform>("platform");
    QTest::addColumn<QString>("keeper");

    QTest::newRow("X11") << "xcb" << false << DisplayPlatform::X11 << "huevane-keeper";
    QTest::newRow("X client in a Wayland session")
        << "xcb" << true << DisplayPlatform::XInWaylandSession << "huevane-keeper";
    QTest::newRow("Wayland") << "wayland" << true << DisplayPlatform::Wayland << "wl-copy";
    QTest::newRow("Wayland with EGL")
        << "wayland-egl" << true << DisplayPlatform::Wayland << "wl-copy";
    QTest::newRow("offscreen keeps nothing") << "offscreen" << true << DisplayPlatform::Other << "";
    QTest::newRow("Windows keeps its own") << "windows" << false << DisplayPlatform::Other << "";
}

void TestClipboard::platforms()
{
    using Desktop::DisplayPlatform;
    QFETCH(QString, qtPlatform);
    QFETCH(bool, waylandDisplay);
    QFETCH(DisplayPlatform, platform);
    QFETCH(QString, keeper);
    const DisplayPlatform told = Desktop::displayPlatform(qtPlatform, waylandDisplay);
    QCOMPARE(told, platform);
    QString started;
    if (Desktop::isXClient(told))
        started = QFileInfo(X11Clipboard::keeperProgram()).fileName();
    else if (told == DisplayPlatform::Wayland)
        started = WaylandClipboard::keeperCommand().value(0);
    QCOMPARE(started, keeper);
}

// Real processes in the keeper's place: how each way of ending is told apart, and that no way
// keeps us waiting beyond the time given.
void TestClipboard::keeperProcesses_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("failure");

    const QString sh = QStringLiteral("sh");
    const QString c = QStringLiteral("-c");
    const QByteArray code = "#FF8000";
    // More than a pipe holds, so that writing to a keeper that closed its input must fail.
    const QByteArray large(1 << 20, 'x');
    // Time enough for any keeper that does end, on a loaded machine; only the one that hangs
    // is held to a short bound.
    const int ample = 20000;

    QTest::newRow("reads the text and ends")
        << QStringList{sh, c, QStringLiteral("[ \"$(cat)\" = '#FF8000' ]")} << code << ample << 0
        << QString();
    QTest::newRow("own session, output on /dev/null")
        << QStringList{sh,
                       c,
                       QStringLiteral("cat >/dev/null; [ \"$(ps -o sid= -p $$ | tr -d ' ')\" = $$ ]"
                                      " && [ \"$(readlink /proc/$$/fd/1)\" = /dev/null ]"
                                      " && [ \"$(readlink /proc/$$/fd/2)\" = /dev/null ]")}
        << code << ample << 0 << QString();
    QTest::newRow("exit status kept")
        << QStringList{sh, c, QStringLiteral("cat >/dev/null; exit 3")} << code << ample << 3
        << QString();
    QTest::newRow("hangs") << QStringList{sh, c, QStringLiteral("exec sleep 30")} << code << 300
                           << -1 << "sh did not finish within 300 ms";
    QTest::newRow("crashes") << QStringList{sh, c, QStringLiteral("kill -SEGV $$")} << code << ample
                             << -1 << "sh crashed";
    QTest::newRow("closes its input")
        << QStringList{sh, c, QStringLiteral("exec 0<&-; sleep 0.1")} << large << ample << -1
        << "sh closed its input before it had the code";
    QTest::newRow("not on PATH") << QStringList{QStringLiteral("huevane-no-such-keeper")} << code
                                 << ample << -1 << "huevane-no-such-keeper is not installed";
    QTest::newRow("not at its path")
        << QStringList{QStringLiteral("/nonexistent/huevane-keeper"), QStringLiteral("1")} << code
        << ample << -1 << "huevane-keeper is not installed";
}

void TestClipboard::keeperProcesses()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, text);
    QFETCH(int, timeoutMs);
    QFETCH(int, exitCode);
    QFETCH(QString, failure);

    const KeeperRun run = runClipboardKeeper(command, QString::fromLatin1(text), timeoutMs);
    QCOMPARE(run.failure, failure);
    if (failure.isEmpty())
        QCOMPARE(run.exitCode, exitCode);
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
