// The "Dark" and "Bright" ramps: which presses switch the timers, what one tick does to the
// channels, and that a press cut short never leaves a ramp running. Presses go straight to the
// buttons, so no event loop runs between a press and its release and no tick can slip in. Ticks
// are emitted by hand; the real timer is waited on only to see that nothing steps after a stop,
// and once to see that a held press steps at all.
#include "Unit1.h"
#include "colour.h"
#include "failure.h"
#include "modalcatcher.h"
#include "probes.h"
#include "report.h"
#include "tbutton.h"
#include "tpanel.h"
#include "tscrollbar.h"
#include "tshape.h"
#include "ttimer.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

using Colour::TColor;

namespace {

constexpr int rampInterval = 50;

struct Rgb
{
    int red;
    int green;
    int blue;

    friend bool operator==(const Rgb &, const Rgb &) = default;
};

char *toString(const Rgb &colour)
{
    return QTest::toString(
        QStringLiteral("(%1, %2, %3)").arg(colour.red).arg(colour.green).arg(colour.blue));
}

enum class Interruption { Deactivation, Hiding, ModalBox };

} // namespace

Q_DECLARE_METATYPE(Rgb)
Q_DECLARE_METATYPE(Interruption)

class TestRamp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timersAtStart();
    void stateTable_data();
    void stateTable();
    void stepping_data();
    void stepping();
    void eachStepRefreshesWithTheChannelsSoFar();
    void pressKinds_data();
    void pressKinds();
    void quickClicksNeverStep_data();
    void quickClicksNeverStep();
    void releaseOfAnotherButtonStopsTheRamp();
    void bothRampsRunIndependently();
    void interruptedPressStopsTheRamp_data();
    void interruptedPressStopsTheRamp();
    void keyboardNeverRamps_data();
    void keyboardNeverRamps();
    void timerRefusalKeepsTheFlag();
    void timerRefusalIsReported();
    void heldPressStepsOnTheRealTimer();

private:
    const Ui::TForm1 &ui() const { return m_form->controls(); }
    TButton *button(const QString &name) const;
    TTimer *timerOf(const QString &buttonName) const;
    void setChannels(Rgb colour);
    Rgb channels() const;
    QString code() const { return ui().Panel1->caption(); }
    bool isRamping(TTimer *timer) const { return timer->isEnabled() && timer->isRunning(); }
    bool isStopped(TTimer *timer) const { return !timer->isEnabled() && !timer->isRunning(); }

    std::unique_ptr<TForm1> m_form;
};

void TestRamp::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestRamp::cleanup() { m_form.reset(); }

TButton *TestRamp::button(const QString &name) const
{
    return name == u"Dark" ? ui().Button2 : ui().Button3;
}

TTimer *TestRamp::timerOf(const QString &buttonName) const
{
    return buttonName == u"Dark" ? m_form->Timer1() : m_form->Timer2();
}

void TestRamp::setChannels(Rgb colour)
{
    ui().ScrollBar1->setValue(colour.red);
    ui().ScrollBar2->setValue(colour.green);
    ui().ScrollBar3->setValue(colour.blue);
}

Rgb TestRamp::channels() const
{
    return {ui().ScrollBar1->value(), ui().ScrollBar2->value(), ui().ScrollBar3->value()};
}

void TestRamp::timersAtStart()
{
    QCOMPARE(m_form->Timer1()->objectName(), QStringLiteral("Timer1"));
    QCOMPARE(m_form->Timer2()->objectName(), QStringLiteral("Timer2"));
    for (TTimer *timer : {m_form->Timer1(), m_form->Timer2()}) {
        QCOMPARE(timer->interval(), rampInterval);
        QVERIFY(isStopped(timer));
    }
}

void TestRamp::stateTable_data()
{
    QTest::addColumn<QString>("ramp");
    QTest::addColumn<Rgb>("start");
    QTest::addColumn<Rgb>("afterTick");

    QTest::newRow("Dark") << "Dark" << Rgb{255, 255, 255} << Rgb{254, 254, 254};
    QTest::newRow("Bright") << "Bright" << Rgb{0, 0, 0} << Rgb{1, 1, 1};
}

void TestRamp::stateTable()
{
    QFETCH(QString, ramp);
    QFETCH(Rgb, start);
    QFETCH(Rgb, afterTick);

    setChannels(start);
    TButton *target = button(ramp);
    TTimer *timer = timerOf(ramp);
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();

    // One clock started before the enabling, one after: the true running time lies between.
    QElapsedTimer beforeEnabling;
    beforeEnabling.start();
    QTest::mousePress(target, Qt::LeftButton);
    QElapsedTimer afterEnabling;
    afterEnabling.start();
    QVERIFY(isRamping(timer));
    const QList<QAbstractEventDispatcher::TimerInfo> registered
        = dispatcher->registeredTimers(timer);
    QCOMPARE(registered.size(), 1);
    QCOMPARE(registered.first().interval, rampInterval);
    const int timerId = registered.first().timerId;
    // The first tick is a full interval away.
    QVERIFY(dispatcher->remainingTime(timerId) >= rampInterval - beforeEnabling.elapsed() - 1);

    // A second press while running must leave the interval that is already counting alone: a
    // restart would put the next tick a whole interval after this press. No event loop runs
    // here, so the timer cannot fire and be rearmed meanwhile.
    QThread::msleep(30);
    QTest::mousePress(target, Qt::RightButton);
    QVERIFY(isRamping(timer));
    QCOMPARE(dispatcher->registeredTimers(timer).size(), 1);
    QCOMPARE(dispatcher->registeredTimers(timer).first().timerId, timerId);
    // Read in this order, a pause between the two readings can only loosen the bound.
    const qint64 ran = afterEnabling.elapsed();
    const int remaining = dispatcher->remainingTime(timerId);
    QVERIFY2(remaining <= rampInterval - ran + 1,
             qPrintable(QStringLiteral("%1 ms left after %2 ms").arg(remaining).arg(ran)));
    QCOMPARE(channels(), start);

    emit timer->timer();
    QCOMPARE(channels(), afterTick);
    QVERIFY(isRamping(timer));

    QTest::mouseRelease(target, Qt::RightButton);
    QVERIFY(isStopped(timer));
    QCOMPARE(channels(), afterTick);

    const WriteLog log(ui());
    QTest::mouseRelease(target, Qt::LeftButton);
    QVERIFY(isStopped(timer));
    QCOMPARE(log.entries, QStringList{});
}

void TestRamp::stepping_data()
{
    QTest::addColumn<QString>("ramp");
    QTest::addColumn<Rgb>("start");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<Rgb>("end");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("refreshes");

    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    QTest::newRow("white, 1 dark tick")
        << "Dark" << white << 1 << Rgb{254, 254, 254} << "#FEFEFE" << 3;
    QTest::newRow("white, 255 dark ticks") << "Dark" << white << 255 << black << "#000000" << 765;
    QTest::newRow("white, 300 dark ticks") << "Dark" << white << 300 << black << "#000000" << 765;
    // Green reaches 0 first and stays there while red and blue go on.
    QTest::newRow("3 dark ticks to green's bound")
        << "Dark" << Rgb{200, 3, 100} << 3 << Rgb{197, 0, 97} << "#C50061" << 9;
    QTest::newRow("4 dark ticks, green held")
        << "Dark" << Rgb{200, 3, 100} << 4 << Rgb{196, 0, 96} << "#C40060" << 11;
    QTest::newRow("5 bright ticks to red's bound")
        << "Bright" << Rgb{250, 128, 0} << 5 << Rgb{255, 133, 5} << "#FF8505" << 15;
    QTest::newRow("6 bright ticks, red held")
        << "Bright" << Rgb{250, 128, 0} << 6 << Rgb{255, 134, 6} << "#FF8606" << 17;
    QTest::newRow("white, bright") << "Bright" << white << 3 << white << "#FFFFFF" << 0;
    QTest::newRow("black, dark") << "Dark" << black << 3 << black << "#000000" << 0;
}

void TestRamp::stepping()
{
    QFETCH(QString, ramp);
    QFETCH(Rgb, start);
    QFETCH(int, ticks);
    QFETCH(Rgb, end);
    QFETCH(QString, code);
    QFETCH(int, refreshes);

    setChannels(start);
    const WriteLog log(ui());
    TTimer *timer = timerOf(ramp);
    for (int tick = 0; tick < ticks; ++tick)
        emit timer->timer();

    QCOMPARE(channels(), end);
    QCOMPARE(this->code(), code);
    QCOMPARE(ui().Shape1->fill(), Colour::composeColour(end.red, end.green, end.blue));
    QCOMPARE(log.refreshes, refreshes);
    if (refreshes == 0)
        QCOMPARE(log.entries, QStringList{});
}

void TestRamp::eachStepRefreshesWithTheChannelsSoFar()
{
    setChannels({10, 0, 10});
    const WriteLog log(ui());

    emit m_form->Timer1()->timer();

    // Red moved, green stayed at its bound, blue moved: two refreshes, the first before blue.
    QCOMPARE(log.refreshes, 2);
    const QStringList expected{fillEntry(Colour::composeColour(9, 0, 10)),
                               textEntry("#09000A"),
                               fillEntry(Colour::composeColour(9, 0, 9)),
                               textEntry("#090009")};
    QCOMPARE(log.entries, expected);
}

void TestRamp::pressKinds_data()
{
    QTest::addColumn<QString>("ramp");
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("takesFocus");

    for (const char *ramp : {"Dark", "Bright"}) {
        QTest::addRow("%s left", ramp) << ramp << Qt::LeftButton << false << true;
        QTest::addRow("%s right", ramp) << ramp << Qt::RightButton << false << false;
        QTest::addRow("%s middle", ramp) << ramp << Qt::MiddleButton << false << false;
        // The event Qt sends in place of the second press of a double click.
        QTest::addRow("%s double click", ramp) << ramp << Qt::LeftButton << true << true;
        QTest::addRow("%s right double click", ramp) << ramp << Qt::RightButton << true << false;
    }
}

void TestRamp::pressKinds()
{
    QFETCH(QString, ramp);
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(bool, doubleClick);
    QFETCH(bool, takesFocus);

    TButton *target = button(ramp);
    TTimer *timer = timerOf(ramp);
    TTimer *other = timer == m_form->Timer1() ? m_form->Timer2() : m_form->Timer1();
    QWidget *focused = ui().ScrollBar2;
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);

    if (doubleClick)
        QTest::mouseDClick(target, mouseButton);
    else
        QTest::mousePress(target, mouseButton);

    QVERIFY(isRamping(timer));
    QVERIFY(isStopped(other));
    QCOMPARE(QApplication::focusWidget(), takesFocus ? target : focused);

    QTest::mouseRelease(target, mouseButton);
    QVERIFY(isStopped(timer));
}

void TestRamp::quickClicksNeverStep_data()
{
    QTest::addColumn<QString>("ramp");
    QTest::addColumn<Qt::MouseButton>("mouseButton");

    QTest::newRow("Dark left") << "Dark" << Qt::LeftButton;
    QTest::newRow("Dark right") << "Dark" << Qt::RightButton;
    QTest::newRow("Bright middle") << "Bright" << Qt::MiddleButton;
    QTest::newRow("Bright left") << "Bright" << Qt::LeftButton;
}

void TestRamp::quickClicksNeverStep()
{
    QFETCH(QString, ramp);
    QFETCH(Qt::MouseButton, mouseButton);

    const Rgb start{128, 128, 128};
    setChannels(start);
    TButton *target = button(ramp);

    QTest::mouseClick(target, mouseButton);
    // A double click: press, release, then the second press as Qt delivers it, and its release.
    QTest::mouseClick(target, mouseButton);
    QTest::mouseDClick(target, mouseButton);
    QTest::mouseRelease(target, mouseButton);

    QVERIFY(isStopped(timerOf(ramp)));
    QTest::qWait(3 * rampInterval);
    QCOMPARE(channels(), start);
}

void TestRamp::releaseOfAnotherButtonStopsTheRamp()
{
    setChannels({100, 100, 100});
    TButton *dark = ui().Button2;
    TTimer *timer = m_form->Timer1();

    QTest::mousePress(dark, Qt::LeftButton);
    QTest::mousePress(dark, Qt::RightButton);
    QVERIFY(isRamping(timer));
    QTest::mouseRelease(dark, Qt::RightButton);
    QVERIFY(isStopped(timer));

    const WriteLog log(ui());
    QTest::mouseRelease(dark, Qt::LeftButton);
    QVERIFY(isStopped(timer));
    QCOMPARE(log.entries, QStringList{});
    QCOMPARE(channels(), (Rgb{100, 100, 100}));
}

void TestRamp::bothRampsRunIndependently()
{
    setChannels({100, 100, 100});
    TButton *dark = ui().Button2;
    TButton *bright = ui().Button3;
    TTimer *darken = m_form->Timer1();
    TTimer *brighten = m_form->Timer2();

    QTest::mousePress(dark, Qt::LeftButton);
    QTest::mousePress(bright, Qt::RightButton);
    QVERIFY(isRamping(darken));
    QVERIFY(isRamping(brighten));

    emit darken->timer();
    emit darken->timer();
    emit brighten->timer();
    QCOMPARE(channels(), (Rgb{99, 99, 99}));

    QTest::mouseRelease(dark, Qt::LeftButton);
    QVERIFY(isStopped(darken));
    QVERIFY(isRamping(brighten));

    QTest::mouseRelease(bright, Qt::RightButton);
    QVERIFY(isStopped(brighten));
}

void TestRamp::interruptedPressStopsTheRamp_data()
{
    QTest::addColumn<QString>("ramp");
    QTest::addColumn<Interruption>("interruption");

    QTest::newRow("Dark, window deactivated") << "Dark" << Interruption::Deactivation;
    QTest::newRow("Bright, window deactivated") << "Bright" << Interruption::Deactivation;
    QTest::newRow("Dark, button hidden") << "Dark" << Interruption::Hiding;
    QTest::newRow("Dark, modal report") << "Dark" << Interruption::ModalBox;
    QTest::newRow("Bright, modal report") << "Bright" << Interruption::ModalBox;
}

void TestRamp::interruptedPressStopsTheRamp()
{
    QFETCH(QString, ramp);
    QFETCH(Interruption, interruption);

    TButton *target = button(ramp);
    TTimer *timer = timerOf(ramp);
    QSignalSpy released(target, &TButton::mouseUp);
    QTest::mousePress(target, Qt::RightButton);
    QVERIFY(isRamping(timer));

    QWidget otherWindow;
    switch (interruption) {
    case Interruption::Deactivation:
        otherWindow.show();
        otherWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
        break;
    case Interruption::Hiding:
        target->hide();
        break;
    case Interruption::ModalBox: {
        ModalCatcher catcher;
        bool stoppedWhileShown = false;
        catcher.whileShown = [&] {
            stoppedWhileShown = isStopped(timer);
        };
        Huevane::showDefaultReport(QStringLiteral("Interrupting"));
        QCOMPARE(catcher.reports().size(), 1);
        QVERIFY(stoppedWhileShown);
        break;
    }
    }

    QVERIFY(isStopped(timer));
    QCOMPARE(released.count(), 1);
    const Rgb stoppedAt = channels();
    QTest::qWait(3 * rampInterval);
    QCOMPARE(channels(), stoppedAt);

    // The real release that follows finds nothing left to stop.
    QTest::mouseRelease(target, Qt::RightButton);
    QVERIFY(isStopped(timer));
}

void TestRamp::keyboardNeverRamps_data()
{
    QTest::addColumn<QString>("ramp");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    for (const char *ramp : {"Dark", "Bright"}) {
        QTest::addRow("%s Space", ramp) << ramp << Qt::Key_Space << Qt::KeyboardModifiers();
        QTest::addRow("%s Return", ramp) << ramp << Qt::Key_Return << Qt::KeyboardModifiers();
        QTest::addRow("%s keypad Enter", ramp)
            << ramp << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
}

void TestRamp::keyboardNeverRamps()
{
    QFETCH(QString, ramp);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    const Rgb start{128, 128, 128};
    setChannels(start);
    TButton *target = button(ramp);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    // Held first, then let go.
    QTest::keyPress(target, key, modifiers);
    QVERIFY(isStopped(m_form->Timer1()));
    QVERIFY(isStopped(m_form->Timer2()));
    QTest::keyRelease(target, key, modifiers);
    QTest::keyClick(target, key, modifiers);

    QVERIFY(isStopped(m_form->Timer1()));
    QVERIFY(isStopped(m_form->Timer2()));
    QTest::qWait(3 * rampInterval);
    QCOMPARE(channels(), start);
}

void TestRamp::timerRefusalKeepsTheFlag()
{
    // An object cannot start timers for a thread that is not running.
    QThread elsewhere;
    TTimer timer;
    timer.setInterval(rampInterval);
    timer.moveToThread(&elsewhere);
    const QRegularExpression refusal(QStringLiteral("^QObject::startTimer: "));

    QTest::ignoreMessage(QtWarningMsg, refusal);
    try {
        timer.setEnabled(true);
        QFAIL("no failure");
    } catch (const Huevane::Failure &failure) {
        QCOMPARE(QString::fromStdString(failure.message()),
                 QStringLiteral("タイマーを取得できません"));
    }
    QVERIFY(timer.isEnabled());
    QVERIFY(!timer.isRunning());

    // Still enabled as far as the flag goes, so enabling again does not try again.
    timer.setEnabled(true);
    timer.setEnabled(false);
    QVERIFY(!timer.isEnabled());

    QTest::ignoreMessage(QtWarningMsg, refusal);
    QVERIFY_THROWS_EXCEPTION(Huevane::Failure, timer.setEnabled(true));
    QVERIFY(timer.isEnabled());
    timer.setEnabled(false);
}

void TestRamp::timerRefusalIsReported()
{
    // Timer1 is handed to a thread that never runs, where every start is refused. Only a
    // parentless object can change threads, so this test owns it now; the window, which still
    // holds it, goes first.
    QThread elsewhere;
    std::unique_ptr<TTimer> refusing(m_form->Timer1());
    refusing->setParent(nullptr);
    refusing->moveToThread(&elsewhere);
    const auto closeWindowFirst = qScopeGuard([this] { m_form.reset(); });

    TButton *dark = ui().Button2;
    const QRegularExpression refusal(QStringLiteral("^QObject::startTimer: "));
    ModalCatcher catcher;

    QTest::ignoreMessage(QtWarningMsg, refusal);
    QTest::mousePress(dark, Qt::LeftButton);
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(catcher.reports().first().text, QStringLiteral("タイマーを取得できません."));
    QCOMPARE(catcher.reports().first().caption, QStringLiteral("Huevane"));
    QCOMPARE(catcher.reports().first().icon, QMessageBox::Critical);
    QCOMPARE(catcher.reports().first().buttons, 1);
    QVERIFY(!refusing->isRunning());
    // The box cut the press short, which counts as its release; the real one finds nothing.
    QVERIFY(!refusing->isEnabled());
    QTest::mouseRelease(dark, Qt::LeftButton);
    QVERIFY(!refusing->isEnabled());

    // The next press tries again, and is refused and reported again.
    QTest::ignoreMessage(QtWarningMsg, refusal);
    QTest::mousePress(dark, Qt::RightButton);
    QCOMPARE(catcher.reports().size(), 2);
    QTest::mouseRelease(dark, Qt::RightButton);
    QVERIFY(!refusing->isEnabled());

    // The refusal is Dark's alone.
    QTest::mousePress(ui().Button3, Qt::LeftButton);
    QVERIFY(isRamping(m_form->Timer2()));
    QTest::mouseRelease(ui().Button3, Qt::LeftButton);
    QCOMPARE(catcher.reports().size(), 2);
}

void TestRamp::heldPressStepsOnTheRealTimer()
{
    TButton *dark = ui().Button2;
    QTest::mousePress(dark, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(channels().red < 255, 10000);
    QTest::mouseRelease(dark, Qt::LeftButton);

    const Rgb stoppedAt = channels();
    QTest::qWait(4 * rampInterval);
    QCOMPARE(channels(), stoppedAt);
    QVERIFY(isStopped(m_form->Timer1()));
}

QTEST_MAIN(TestRamp)
#include "tst_ramp.moc"
