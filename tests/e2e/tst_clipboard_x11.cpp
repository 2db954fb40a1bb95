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

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> Reply<T> reply(T *pointer) { return Reply<T>(pointer, &std::free); }

// Another program on the same display, with a window to own the clipboard by.
class OtherProgram
{
public:
    OtherProgram()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection,
                          0,
                          m_window,
                          screen->root,
                          0,
                          0,
                          1,
                          1,
                          0,
                          XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK,
                          &events);
        m_clipboard = atom("CLIPBOARD");
        m_clock = atom("_TEST_CLOCK");
    }

    ~OtherProgram() { xcb_disconnect(m_connection); }

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // The server's time, from the change of a property of ours.
    xcb_timestamp_t serverTime()
    {
        xcb_change_property(
            m_connection, XCB_PROP_MODE_APPEND, m_window, m_clock, XCB_ATOM_INTEGER, 32, 0, {});
        xcb_flush(m_connection);
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            const bool change = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time
                = change ? reinterpret_cast<xcb_property_notify_event_t *>(event)->time : 0;
            std::free(event);
            if (change)
                return time;
        }
        return 0;
    }

    // Copies, dated now; true once the server names us as the owner.
    bool copy()
    {
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        return owner() == m_window;
    }

    xcb_window_t owner()
    {
        auto answer = reply(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        return answer ? answer->owner : XCB_NONE;
    }

    xcb_window_t window() const { return m_window; }

private:
    xcb_atom_t atom(const char *name)
    {
        auto answer = reply(xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        return answer ? answer->atom : XCB_NONE;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_clock = XCB_NONE;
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
