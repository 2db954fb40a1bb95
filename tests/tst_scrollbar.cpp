// The channel slider on the real QScrollBar: the position rule and the scroll actions, counted
// by notification rather than judged by the final value alone.
#include "probes.h"
#include "tscrollbar.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <climits>

class TestScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settings();
    void positionRule_data();
    void positionRule();
    void notifiesBeforeSetterReturns();
    void actions_data();
    void actions();
    void keys_data();
    void keys();
    void thumbDragIsLiveAndReleaseIsQuiet();
    void wheelNotchIsOneLineAction_data();
    void wheelNotchIsOneLineAction();

private:
    TScrollBar *m_bar = nullptr;
};

void TestScrollBar::init()
{
    m_bar = new TScrollBar;
    m_bar->setGeometry(0, 0, 221, 16);
    m_bar->setMaximum(255);
    m_bar->setValue(255);
}

void TestScrollBar::cleanup()
{
    delete m_bar;
    m_bar = nullptr;
}

void TestScrollBar::settings()
{
    QCOMPARE(m_bar->orientation(), Qt::Horizontal);
    QCOMPARE(m_bar->minimum(), 0);
    QCOMPARE(m_bar->singleStep(), 1);
    QCOMPARE(m_bar->pageStep(), 1);
    QVERIFY(m_bar->hasTracking());
    QVERIFY(!m_bar->invertedControls());
    QVERIFY(!m_bar->invertedAppearance());
    QVERIFY(m_bar->focusPolicy() & Qt::TabFocus);
}

void TestScrollBar::positionRule_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("notifications");

    QTest::newRow("-5 clamps to 0") << 100 << -5 << 0 << 1;
    QTest::newRow("300 clamps to 255") << 100 << 300 << 255 << 1;
    QTest::newRow("-1 at 0 is no change") << 0 << -1 << 0 << 0;
    QTest::newRow("256 at 255 is no change") << 255 << 256 << 255 << 0;
    QTest::newRow("same value") << 128 << 128 << 128 << 0;
    QTest::newRow("one down") << 128 << 127 << 127 << 1;
    QTest::newRow("INT_MIN") << 7 << INT_MIN << 0 << 1;
    QTest::newRow("INT_MAX") << 7 << INT_MAX << 255 << 1;
}

void TestScrollBar::positionRule()
{
    QFETCH(int, start);
    QFETCH(int, requested);
    QFETCH(int, position);
    QFETCH(int, notifications);

    m_bar->setPosition(start);
    QSignalSpy changes(m_bar, &QScrollBar::valueChanged);
    m_bar->setPosition(requested);
    QCOMPARE(m_bar->position(), position);
    QCOMPARE(changes.size(), notifications);
    if (notifications)
        QCOMPARE(changes.first().first().toInt(), position);
}

void TestScrollBar::notifiesBeforeSetterReturns()
{
    int seen = -1;
    connect(m_bar, &QScrollBar::valueChanged, this, [&] { seen = m_bar->position(); });
    m_bar->setPosition(17);
    QCOMPARE(seen, 17);
}

void TestScrollBar::actions_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("notifications");

    using A = QAbstractSlider::SliderAction;
    QTest::newRow("line left") << 100 << int(A::SliderSingleStepSub) << 99 << 1;
    QTest::newRow("line right") << 100 << int(A::SliderSingleStepAdd) << 101 << 1;
    QTest::newRow("page left moves one") << 100 << int(A::SliderPageStepSub) << 99 << 1;
    QTest::newRow("page right moves one") << 100 << int(A::SliderPageStepAdd) << 101 << 1;
    QTest::newRow("left end") << 100 << int(A::SliderToMinimum) << 0 << 1;
    QTest::newRow("right end") << 100 << int(A::SliderToMaximum) << 255 << 1;
    QTest::newRow("line left at 0") << 0 << int(A::SliderSingleStepSub) << 0 << 0;
    QTest::newRow("page right at 255") << 255 << int(A::SliderPageStepAdd) << 255 << 0;
    QTest::newRow("right end at 255") << 255 << int(A::SliderToMaximum) << 255 << 0;
}

void TestScrollBar::actions()
{
    QFETCH(int, start);
    QFETCH(int, action);
    QFETCH(int, position);
    QFETCH(int, notifications);

    m_bar->setPosition(start);
    QSignalSpy changes(m_bar, &QScrollBar::valueChanged);
    m_bar->triggerAction(QAbstractSlider::SliderAction(action));
    QCOMPARE(m_bar->position(), position);
    QCOMPARE(changes.size(), notifications);
}

void TestScrollBar::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");

    QTest::newRow("Left is down") << int(Qt::Key_Left) << 99;
    QTest::newRow("Right is up") << int(Qt::Key_Right) << 101;
    QTest::newRow("PageUp moves one up") << int(Qt::Key_PageUp) << 101;
    QTest::newRow("PageDown moves one down") << int(Qt::Key_PageDown) << 99;
    QTest::newRow("Home is the left end") << int(Qt::Key_Home) << 0;
    QTest::newRow("End is the right end") << int(Qt::Key_End) << 255;
}

void TestScrollBar::keys()
{
    QFETCH(int, key);
    QFETCH(int, position);

    m_bar->setPosition(100);
    QSignalSpy changes(m_bar, &QScrollBar::valueChanged);
    QTest::keyClick(m_bar, Qt::Key(key));
    QCOMPARE(m_bar->position(), position);
    QCOMPARE(changes.size(), 1);
}

void TestScrollBar::thumbDragIsLiveAndReleaseIsQuiet()
{
    m_bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar));
    m_bar->setPosition(128);
    const QPoint grip = scrollBarPartRect(m_bar, QStyle::SC_ScrollBarSlider).center();

    QSignalSpy changes(m_bar, &QScrollBar::valueChanged);
    QSignalSpy released(m_bar, &QScrollBar::sliderReleased);
    QTest::mousePress(m_bar, Qt::LeftButton, {}, grip);
    QCOMPARE(changes.size(), 0);

    int expected = 0;
    int last = m_bar->position();
    for (int dx : {-3, -6, -6, -10}) {
        QTest::mouseMove(m_bar, grip + QPoint(dx, 0));
        if (m_bar->position() != last) {
            ++expected;
            last = m_bar->position();
        }
        QCOMPARE(changes.size(), expected);
    }
    QVERIFY2(expected >= 2, "the thumb should have followed the pointer");
    QVERIFY(m_bar->position() < 128);

    QTest::mouseRelease(m_bar, Qt::LeftButton, {}, grip + QPoint(-10, 0));
    QCOMPARE(released.size(), 1);
    QCOMPARE(changes.size(), expected);
    QCOMPARE(m_bar->position(), last);
}

void TestScrollBar::wheelNotchIsOneLineAction_data()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("notifications");

    QTest::newRow("one notch down moves right") << QPoint(0, -120) << 101 << 1;
    QTest::newRow("one notch up moves left") << QPoint(0, 120) << 99 << 1;
    QTest::newRow("three notches, three actions") << QPoint(0, -360) << 103 << 3;
    QTest::newRow("half a notch does nothing yet") << QPoint(0, -60) << 100 << 0;
    QTest::newRow("horizontal wheel right") << QPoint(-120, 0) << 101 << 1;
}

void TestScrollBar::wheelNotchIsOneLineAction()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(int, position);
    QFETCH(int, notifications);

    m_bar->setPosition(100);
    QSignalSpy changes(m_bar, &QScrollBar::valueChanged);
    const QPointF inside(10, 8);
    QWheelEvent wheel(inside,
                      m_bar->mapToGlobal(inside),
                      QPoint(),
                      angleDelta,
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(m_bar, &wheel);
    QCOMPARE(m_bar->position(), position);
    QCOMPARE(changes.size(), notifications);
}

QTEST_MAIN(TestScrollBar)
#include "tst_scrollbar.moc"
