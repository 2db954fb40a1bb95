// "Clipboard" against a real X server (run by clipboard_x11.sh under Xvfb): whether an export
// worked is what the server says, not what Qt asked for.
//
// The server ignores a request to own the clipboard dated before the clipboard's last change.
// Qt dates its request with the last X event it has handled, so another program that copies
// after that event, before Qt handles news of it, has its copy kept and ours dropped. Here the
// other program copies while the test holds Qt's event loop still, which makes that certain.
#include "Unit1.h"
#include "modalcatcher.h"
#include "tclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "xcbsupport.h"

namespace {

// Another program on the same display, with a window to own the clipboard by.
class OtherProgram
{
public:
    OtherProgram()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_window(Xcb::createHiddenWindow(m_connection))
        , m_clipboard(Xcb::internAtom(m_connection, "CLIPBOARD"))
        , m_clock(Xcb::internAtom(m_connection, "_TEST_CLOCK"))
    {}

    ~OtherProgram() { xcb_disconnect(m_connection); }

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    xcb_timestamp_t serverTime() { return Xcb::serverTime(m_connection, m_window, m_clock); }

    // Copies, dated now; true once the server names us as the owner.
    bool copy()
    {
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        return owner() == m_window;
    }

    xcb_window_t owner() { return Xcb::selectionOwner(m_connection, m_clipboard); }

    xcb_window_t window() const { return m_window; }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_atom_t m_clipboard;
    xcb_atom_t m_clock;
};

} // namespace

class TestClipboardX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportCheckedWithTheServer_data();
    void exportCheckedWithTheServer();
};

void TestClipboardX11::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X server (QT_QPA_PLATFORM=xcb)");
}

void TestClipboardX11::exportCheckedWithTheServer_data()
{
    QTest::addColumn<bool>("otherCopiesFirst");

    QTest::newRow("nobody else copies") << false;
    QTest::newRow("another program copies after our last event") << true;
}

void TestClipboardX11::exportCheckedWithTheServer()
{
    QFETCH(bool, otherCopiesFirst);

    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TButton *button = form.controls().Button1;
    QTRY_COMPARE(QApplication::focusWidget(), button);

    OtherProgram other;
    QVERIFY(other.connected());
    if (otherCopiesFirst) {
        // From here on Qt handles no event until the export: its last one is older than this.
        const xcb_timestamp_t start = other.serverTime();
        while (other.serverTime() <= start + 1) {
        }
        QVERIFY(other.copy());
    }

    ModalCatcher catcher;
    QTest::keyClick(button, Qt::Key_Return);
    // The report, when there is one, is shown and dismissed before the key press returns.
    if (otherCopiesFirst) {
        QCOMPARE(catcher.reports().size(), 1);
        QCOMPARE(catcher.reports().first().caption, QStringLiteral("Huevane"));
        QCOMPARE(catcher.reports().first().text,
                 QStringLiteral("クリップボードを開くことができません."));
        QCOMPARE(other.owner(), other.window());
    } else {
        QVERIFY(catcher.reports().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#FFFFFF"));
    }
}

QTEST_MAIN(TestClipboardX11)
#include "tst_clipboard_x11.moc"
