// Where the keyboard focus is, as the screen shows it: a focused slider carries a mark that
// comes and goes with the focus, the code panel never shows the focus, and a focused push
// button keeps the default-button look it had at start.
#include "Unit1.h"

#include <QApplication>
#include <QTest>

#include <memory>

class TestFocusMark : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sliderShowsFocus_data();
    void sliderShowsFocus();
    void panelShowsNoFocus();
    void focusedButtonKeepsItsLook();

private:
    QWidget *control(const QString &name) const { return m_form->findChild<QWidget *>(name); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static QImage look(QWidget *widget) { return widget->grab().toImage(); }

    std::unique_ptr<TForm1> m_form;
};

void TestFocusMark::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), m_form->controls().Button1);
}

void TestFocusMark::cleanup() { m_form.reset(); }

void TestFocusMark::sliderShowsFocus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tabs"); // from "Clipboard"

    QTest::newRow("red") << "ScrollBar1" << 1;
    QTest::newRow("green") << "ScrollBar2" << 2;
    QTest::newRow("blue") << "ScrollBar3" << 3;
}

void TestFocusMark::sliderShowsFocus()
{
    QFETCH(QString, name);
    QFETCH(int, tabs);

    const Ui::TForm1 &ui = m_form->controls();
    QList<QWidget *> bars{ui.ScrollBar1, ui.ScrollBar2, ui.ScrollBar3};
    QWidget *focused = control(name);
    QList<QImage> before;
    for (QWidget *bar : bars)
        before << look(bar);

    for (int i = 0; i < tabs; ++i)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), focused);
    for (int i = 0; i < bars.size(); ++i) {
        if (bars[i] == focused)
            QVERIFY2(look(bars[i]) != before[i], "the focused slider looks as it did unfocused");
        else
            QCOMPARE(look(bars[i]), before[i]);
    }

    // It takes the arrow keys and keeps its mark through the moves.
    const QImage unfocused = before[bars.indexOf(focused)];
    const QImage marked = look(focused);
    press(Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), focused);
    press(Qt::Key_Right);
    QCOMPARE(look(focused), marked);

    // Tab on and Shift+Tab back: the mark leaves with the focus, exactly, and comes back.
    press(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != focused);
    QCOMPARE(look(focused), unfocused);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(look(focused), marked);

    // Another window taking the activation takes the mark as well.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE(look(focused), unfocused);
}

void TestFocusMark::panelShowsNoFocus()
{
    const Ui::TForm1 &ui = m_form->controls();
    const QImage before = look(ui.Panel1);
    // The arrows walk from "Clipboard" back to the panel, which is no tab stop.
    press(Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), ui.Panel1);
    QCOMPARE(look(ui.Panel1), before);
}

void TestFocusMark::focusedButtonKeepsItsLook()
{
    const Ui::TForm1 &ui = m_form->controls();
    const QImage atStart = look(ui.Button1);
    QVERIFY(ui.Button1->isDefault());
    press(Qt::Key_Tab);
    QVERIFY(!ui.Button1->isDefault());
    const QImage unfocused = look(ui.Button1);
    QVERIFY2(unfocused != atStart, "the focused default button looks like any other");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), ui.Button1);
    QVERIFY(ui.Button1->isDefault());
    QCOMPARE(look(ui.Button1), atStart);
}

QTEST_MAIN(TestFocusMark)
#include "tst_focusmark.moc"
