// Bringing a colour in on the real window (offscreen): Ctrl+V and Ctrl+P wherever the focus is,
// a drop, the pick's ends through a stand-in desktop, and that each gives the writes a swatch
// press gives.
#include "Unit1.h"
#include "intake.h"
#include "modalcatcher.h"
#include "probes.h"

#include "codetext.h"
#include "messages.h"
#include "reporting.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <memory>

using Desktop::PickAnswer;

namespace {

// A desktop's picker that answers when the test says.
struct StandInPicker
{
    int asked = 0;
    std::function<void(const PickAnswer &)> done;

    Intake::PickService service()
    {
        return [this](QObject *, std::function<void(const PickAnswer &)> answer) {
            ++asked;
            done = std::move(answer);
        };
    }
};

} // namespace

class TestIntake : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysWhereverTheFocusIs_data();
    void keysWhereverTheFocusIs();
    void otherModifiersLeaveKeysAlone_data();
    void otherModifiersLeaveKeysAlone();
    void sameWritesAsTheSwatch_data();
    void sameWritesAsTheSwatch();
    void refusedTextChangesNothing_data();
    void refusedTextChangesNothing();
    void pickEnds();

private:
    void showActive();
    void setColour(int red, int green, int blue);
    QString code() const { return m_form->controls().Panel1->caption(); }
    void drop(const QString &text);

    std::unique_ptr<TForm1> m_form;
    StandInPicker m_picker;
};

void TestIntake::init()
{
    m_picker = {};
    m_form = std::make_unique<TForm1>();
    m_form->intake().setPickService(m_picker.service());
}

void TestIntake::cleanup() { m_form.reset(); }

void TestIntake::showActive()
{
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestIntake::setColour(int red, int green, int blue)
{
    const Ui::TForm1 &ui = m_form->controls();
    ui.ScrollBar1->setValue(red);
    ui.ScrollBar2->setValue(green);
    ui.ScrollBar3->setValue(blue);
}

void TestIntake::drop(const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at = m_form->controls().Shape1->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &dropped);
}

void TestIntake::keysWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    // Every stop of the focus ring, the code panel (focused by a click) and the window itself.
    for (const char *name : {"Button1",
                             "ScrollBar1",
                             "ScrollBar2",
                             "ScrollBar3",
                             "Button2",
                             "Button3",
                             "Panel1",
                             "TForm1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestIntake::keysWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    showActive();
    QWidget *target
        = focus == QLatin1String("TForm1") ? m_form.get() : m_form->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QGuiApplication::clipboard()->setText(QStringLiteral(" rgb(18, 52, 86) "));
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(code(), QStringLiteral("#123456"));

    QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_picker.asked, 1);
    QVERIFY(m_form->intake().pick().isOpen());
    // Neither key moved the focus or stepped a slider.
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(m_form->controls().ScrollBar1->value(), 0x12);
}

void TestIntake::otherModifiersLeaveKeysAlone_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("V") << int(Qt::Key_V) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("P") << int(Qt::Key_P) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Shift+P") << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::ShiftModifier);
    // Outside a pick the pick's keys are the controls' own: Escape does nothing on a slider.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
}

void TestIntake::otherModifiersLeaveKeysAlone()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    showActive();
    QWidget *slider = m_form->controls().ScrollBar2;
    slider->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), slider);
    QGuiApplication::clipboard()->setText(QStringLiteral("#000000"));
    const WriteLog log(m_form->controls());

    QTest::keyClick(slider, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(log.entries, QStringList{});
    QCOMPARE(m_picker.asked, 0);
    QCOMPARE(QApplication::focusWidget(), slider);
}

void TestIntake::sameWritesAsTheSwatch_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("start");
    const QList<int> white{255, 255, 255};
    for (const char *way : {"paste", "drop", "pick"}) {
        const QByteArray name(way);
        QTest::newRow(name + ": maroon from white") << way << "Shape3"
                                                    << "#800000" << white;
        QTest::newRow(name + ": blue from black") << way << "Shape14"
                                                  << "Blue" << QList<int>{0, 0, 0};
        QTest::newRow(name + ": white unchanged") << way << "Shape17"
                                                  << "#fff" << white;
    }
}

void TestIntake::sameWritesAsTheSwatch()
{
    QFETCH(QString, way);
    QFETCH(QString, swatch);
    QFETCH(QString, text);
    QFETCH(QList<int>, start);
    showActive();

    setColour(start[0], start[1], start[2]);
    auto *shape = m_form->findChild<TShape *>(swatch);
    QVERIFY(shape);
    QStringList pressed;
    int pressedRefreshes = 0;
    {
        const WriteLog log(m_form->controls());
        QTest::mousePress(shape, Qt::LeftButton);
        QTest::mouseRelease(shape, Qt::LeftButton);
        pressed = log.entries;
        pressedRefreshes = log.refreshes;
    }

    setColour(start[0], start[1], start[2]);
    const WriteLog log(m_form->controls());
    if (way == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(m_form.get(), Qt::Key_V, Qt::ControlModifier);
    } else if (way == QLatin1String("drop")) {
        drop(text);
    } else {
        QTest::keyClick(m_form.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(m_picker.done);
        m_picker.done({PickAnswer::Kind::Taken, shape->fill(), {}});
    }
    QCOMPARE(log.entries, pressed);
    QCOMPARE(log.refreshes, pressedRefreshes);
}

void TestIntake::refusedTextChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("alpha") << "#80000080";
    QTest::newRow("five digits") << "#80000";
    QTest::newRow("words") << "a maroon shirt";
    QTest::newRow("empty") << "";
    QTest::newRow("10 MB") << QString(10'000'000, QLatin1Char('8'));
}

void TestIntake::refusedTextChangesNothing()
{
    QFETCH(QString, text);
    showActive();
    setColour(1, 2, 3);
    const WriteLog log(m_form->controls());
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(m_form->controls().Button1, Qt::Key_V, Qt::ControlModifier);
    drop(text);
    QCOMPARE(log.entries, QStringList{});
    QCOMPARE(code(), QStringLiteral("#010203"));
}

void TestIntake::pickEnds()
{
    showActive();
    setColour(1, 2, 3);
    const WriteLog log(m_form->controls());
    Intake &intake = m_form->intake();

    // A second Ctrl+P while the desktop's picker is open asks for nothing.
    QTest::keyClick(m_form.get(), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(m_form.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_picker.asked, 1);
    m_picker.done({PickAnswer::Kind::Cancelled, 0, {}});
    QCOMPARE(intake.pick().state(), Colour::PickState::Cancelled);

    // A failure is one report, with the desktop's words; nothing changes, and the next pick
    // opens.
    ModalCatcher catcher;
    QTest::keyClick(m_form.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_picker.asked, 2);
    m_picker.done({PickAnswer::Kind::Failed, 0, Huevane::Messages::pickGrabbed});
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(catcher.reports().front().text,
             QString::fromStdString(Huevane::reportText(Huevane::Messages::pickGrabbed)));
    QCOMPARE(intake.pick().state(), Colour::PickState::Failed);
    QCOMPARE(log.entries, QStringList{});
    QCOMPARE(code(), QStringLiteral("#010203"));

    QTest::keyClick(m_form.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_picker.asked, 3);
    m_picker.done({PickAnswer::Kind::Taken, Colour::composeColour(0x12, 0x34, 0x56), {}});
    QCOMPARE(code(), QStringLiteral("#123456"));
}

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
