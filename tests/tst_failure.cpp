// A failure deep inside a handler on the real window: the refresh that a swatch's or a tick's
// setting of a slider runs. One report, the rest of the outer handler skipped, and a press in
// progress ended by the report, whichever control it began on.
#include "Unit1.h"
#include "errors.h"
#include "modalcatcher.h"
#include "probes.h"
#include "tbutton.h"
#include "tpanel.h"
#include "tscrollbar.h"
#include "tshape.h"
#include "ttimer.h"

#include <QTest>

#include <array>
#include <memory>

namespace {

using Rgb = std::array<int, 3>;

const QString failureText = QStringLiteral("描画できません");

// Makes the refresh that writes the code panel for the n-th time fail, once: the panel's
// notification runs inside its setting, and so inside the refresh.
class RefreshFault : public QObject
{
public:
    RefreshFault(TPanel *panel, int failingWrite)
        : m_left(failingWrite)
    {
        connect(panel, &TPanel::captionChanged, this, [this] {
            if (--m_left == 0)
                throw Huevane::Failure(failureText.toStdString());
        });
    }

private:
    int m_left;
};

} // namespace

class TestFailure : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nestedFailureEndsTheOuterHandler_data();
    void nestedFailureEndsTheOuterHandler();
    void reportEndsThePressInProgress_data();
    void reportEndsThePressInProgress();

private:
    const Ui::TForm1 &ui() const { return m_form->controls(); }
    Rgb channels() const
    {
        return {ui().ScrollBar1->value(), ui().ScrollBar2->value(), ui().ScrollBar3->value()};
    }
    void setChannels(const Rgb &values);
    QPoint inWindow(QWidget *target, QPoint pos) const { return target->mapTo(m_form.get(), pos); }

    std::unique_ptr<TForm1> m_form;
};

void TestFailure::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestFailure::cleanup() { m_form.reset(); }

void TestFailure::setChannels(const Rgb &values)
{
    ui().ScrollBar1->setValue(values[0]);
    ui().ScrollBar2->setValue(values[1]);
    ui().ScrollBar3->setValue(values[2]);
}

void TestFailure::nestedFailureEndsTheOuterHandler_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<Rgb>("start");
    QTest::addColumn<Rgb>("after"); // red, green, blue
    QTest::addColumn<int>("refreshes");

    // Maroon sets blue 0, green 0 and red 128, in that order, each running a refresh.
    const std::array white{255, 255, 255};
    QTest::newRow("swatch, blue's refresh fails")
        << "Shape3" << 1 << white << std::array{255, 255, 0} << 1;
    QTest::newRow("swatch, green's refresh fails")
        << "Shape3" << 2 << white << std::array{255, 0, 0} << 2;
    QTest::newRow("swatch, red's refresh fails")
        << "Shape3" << 3 << white << std::array{128, 0, 0} << 3;
    // A tick steps red, green and blue, in that order.
    const std::array grey{200, 200, 200};
    QTest::newRow("Dark's tick, red's refresh fails")
        << "Timer1" << 1 << grey << std::array{199, 200, 200} << 1;
    QTest::newRow("Bright's tick, green's refresh fails")
        << "Timer2" << 2 << grey << std::array{201, 201, 200} << 2;
}

void TestFailure::nestedFailureEndsTheOuterHandler()
{
    QFETCH(QString, handler);
    QFETCH(int, failingWrite);
    QFETCH(Rgb, start);
    QFETCH(Rgb, after);
    QFETCH(int, refreshes);

    setChannels(start);
    const WriteLog log(ui());
    ModalCatcher catcher;
    {
        const RefreshFault fault(ui().Panel1, failingWrite);
        if (handler.startsWith(u"Shape")) {
            auto *swatch = m_form->findChild<TShape *>(handler);
            QVERIFY(swatch);
            QTest::mousePress(m_form->windowHandle(),
                              Qt::LeftButton,
                              {},
                              inWindow(swatch, swatch->rect().center()));
            QTest::mouseRelease(m_form->windowHandle(),
                                Qt::LeftButton,
                                {},
                                inWindow(swatch, swatch->rect().center()));
        } else {
            TTimer *timer = handler == u"Timer1" ? m_form->Timer1() : m_form->Timer2();
            emit timer->timer();
        }
    }

    // One report, and nothing of the outer handler after the setting that failed.
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(catcher.reports().first().text, failureText + u'.');
    QCOMPARE(channels(), after);
    QCOMPARE(log.refreshes, refreshes);
    // The refresh that failed had written the code before its notification failed.
    QCOMPARE(ui().Panel1->caption(),
             QString::asprintf("#%02X%02X%02X", after[0], after[1], after[2]));

    // The program goes on: the next selection runs in full.
    QTest::mousePress(m_form->windowHandle(),
                      Qt::LeftButton,
                      {},
                      inWindow(ui().Shape14, ui().Shape14->rect().center()));
    QTest::mouseRelease(m_form->windowHandle(),
                        Qt::LeftButton,
                        {},
                        inWindow(ui().Shape14, ui().Shape14->rect().center()));
    QCOMPARE(channels(), (std::array{0, 0, 255}));
    QCOMPARE(ui().Panel1->caption(), QStringLiteral("#0000FF"));
    QCOMPARE(catcher.reports().size(), 1);
}

void TestFailure::reportEndsThePressInProgress_data()
{
    QTest::addColumn<QString>("press");

    QTest::newRow("a slider's arrow held") << "arrow";
    QTest::newRow("a slider's thumb dragged") << "thumb";
    QTest::newRow("Dark held") << "Dark";
}

// A press that a failure cuts short must not go on behind the report or after it: no arrow that
// keeps stepping, no thumb left down, no ramp left running, although Qt had given every mouse
// event to the pressed control until the button is let go.
void TestFailure::reportEndsThePressInProgress()
{
    QFETCH(QString, press);

    setChannels({100, 100, 100});
    TScrollBar *bar = ui().ScrollBar1;
    ModalCatcher catcher;
    const RefreshFault fault(ui().Panel1, 1);
    QPoint at;
    if (press == u"arrow") {
        at = inWindow(bar, scrollBarPartRect(bar, QStyle::SC_ScrollBarSubLine).center());
        QTest::mousePress(m_form->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(catcher.reports().size(), 1);
        QCOMPARE(bar->value(), 99);
        // Held well past the arrow's repeat delay.
        QTest::qWait(600);
        QCOMPARE(bar->value(), 99);
    } else if (press == u"thumb") {
        at = inWindow(bar, scrollBarPartRect(bar, QStyle::SC_ScrollBarSlider).center());
        QTest::mousePress(m_form->windowHandle(), Qt::LeftButton, {}, at);
        QVERIFY(bar->isSliderDown());
        at += QPoint(-20, 0);
        QTest::mouseMove(m_form->windowHandle(), at);
        QCOMPARE(catcher.reports().size(), 1);
        const int dropped = bar->value();
        QVERIFY(dropped < 100);
        QVERIFY(!bar->isSliderDown());
        at += QPoint(-20, 0);
        QTest::mouseMove(m_form->windowHandle(), at);
        QCOMPARE(bar->value(), dropped);
    } else {
        at = inWindow(ui().Button2, ui().Button2->rect().center());
        QTest::mousePress(m_form->windowHandle(), Qt::LeftButton, {}, at);
        QVERIFY(m_form->Timer1()->isRunning());
        emit m_form->Timer1()->timer();
        QCOMPARE(catcher.reports().size(), 1);
        QVERIFY(!m_form->Timer1()->isRunning());
        QVERIFY(!ui().Button2->isDown());
        QCOMPARE(bar->value(), 99);
    }
    const Rgb before = channels();
    QTest::mouseRelease(m_form->windowHandle(), Qt::LeftButton, {}, at);
    QTest::qWait(100);
    QCOMPARE(channels(), before);
    QCOMPARE(catcher.reports().size(), 1);
}

QTEST_MAIN(TestFailure)
#include "tst_failure.moc"
