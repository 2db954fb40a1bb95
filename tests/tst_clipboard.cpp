// "Clipboard": which gestures export, what is placed, and what a refused clipboard does.
#include "Unit1.h"
#include "modalcatcher.h"
#include "tclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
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
    bool ownsClipboard() const override { return !refuse; }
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
    void keeperCommands_data();
    void keeperCommands();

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
    QTest::newRow("olive swatch") << 255 << 255 << 255 << "Shape5" << "#808000";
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

void TestClipboard::keeperCommands_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("program");

    QTest::newRow("X11") << "xcb" << "xclip";
    QTest::newRow("Wayland") << "wayland" << "wl-copy";
    QTest::newRow("Wayland with EGL") << "wayland-egl" << "wl-copy";
    QTest::newRow("offscreen keeps nothing") << "offscreen" << "";
    QTest::newRow("Windows keeps its own") << "windows" << "";
}

void TestClipboard::keeperCommands()
{
    QFETCH(QString, platform);
    QFETCH(QString, program);
    const QStringList command = clipboardKeeperCommand(platform);
    QCOMPARE(command.value(0), program);
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
