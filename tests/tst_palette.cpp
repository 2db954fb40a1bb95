// Swatch selection on the real window. Presses go through the window, so that Qt's own hit
// testing and double-click detection decide which widget hears them. Besides the state a press
// leaves behind, the order and number of the writes on the way are checked: the intermediate
// colours are visible to the user for as long as a refresh takes.
#include "Unit1.h"
#include "colour.h"
#include "probes.h"
#include "tpanel.h"
#include "tscrollbar.h"
#include "tshape.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Colour::TColor;

namespace {} // namespace

class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everySwatch_data();
    void everySwatch();
    void writesDuringSelection_data();
    void writesDuringSelection();
    void onePaintPerSelection_data();
    void onePaintPerSelection();
    void pressKinds_data();
    void pressKinds();
    void secondPressOfDoubleClickSelectsOnItsOwn();

private:
    TShape *swatch(const QString &name) const;
    void setChannels(int red, int green, int blue);
    void verifyColour(int red, int green, int blue);
    void press(QWidget *target, Qt::MouseButton button, QPoint pos = {});
    void release(QWidget *target, Qt::MouseButton button, QPoint pos = {});

    std::unique_ptr<TForm1> m_form;
};

void TestPalette::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestPalette::cleanup() { m_form.reset(); }

TShape *TestPalette::swatch(const QString &name) const
{
    auto *shape = m_form->findChild<TShape *>(name);
    Q_ASSERT(shape);
    return shape;
}

void TestPalette::setChannels(int red, int green, int blue)
{
    const Ui::TForm1 &ui = m_form->controls();
    ui.ScrollBar1->setValue(red);
    ui.ScrollBar2->setValue(green);
    ui.ScrollBar3->setValue(blue);
}

void TestPalette::verifyColour(int red, int green, int blue)
{
    const Ui::TForm1 &ui = m_form->controls();
    QCOMPARE(ui.ScrollBar1->value(), red);
    QCOMPARE(ui.ScrollBar2->value(), green);
    QCOMPARE(ui.ScrollBar3->value(), blue);
    QCOMPARE(ui.Shape1->fill(), Colour::composeColour(red, green, blue));
    QCOMPARE(ui.Panel1->caption(),
             QString::fromStdString(Colour::formatColourCode(red, green, blue)));
}

// Through the window, not to the widget: the window picks the receiver by position.
void TestPalette::press(QWidget *target, Qt::MouseButton button, QPoint pos)
{
    if (pos.isNull())
        pos = target->rect().center();
    QTest::mousePress(m_form->windowHandle(), button, {}, target->mapTo(m_form.get(), pos));
}

void TestPalette::release(QWidget *target, Qt::MouseButton button, QPoint pos)
{
    if (pos.isNull())
        pos = target->rect().center();
    QTest::mouseRelease(m_form->windowHandle(), button, {}, target->mapTo(m_form.get(), pos));
}

void TestPalette::everySwatch_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<uint>("fill");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    // Red is the low byte of a fill.
    QTest::newRow("Black") << "Shape2" << 0x000000u << 0 << 0 << 0;
    QTest::newRow("Maroon") << "Shape3" << 0x000080u << 128 << 0 << 0;
    QTest::newRow("Green") << "Shape4" << 0x008000u << 0 << 128 << 0;
    QTest::newRow("Olive") << "Shape5" << 0x008080u << 128 << 128 << 0;
    QTest::newRow("Navy") << "Shape6" << 0x800000u << 0 << 0 << 128;
    QTest::newRow("Purple") << "Shape7" << 0x800080u << 128 << 0 << 128;
    QTest::newRow("Teal") << "Shape8" << 0x808000u << 0 << 128 << 128;
    QTest::newRow("Gray") << "Shape9" << 0x808080u << 128 << 128 << 128;
    QTest::newRow("Silver") << "Shape10" << 0xC0C0C0u << 192 << 192 << 192;
    QTest::newRow("Red") << "Shape11" << 0x0000FFu << 255 << 0 << 0;
    QTest::newRow("Lime") << "Shape12" << 0x00FF00u << 0 << 255 << 0;
    QTest::newRow("Yellow") << "Shape13" << 0x00FFFFu << 255 << 255 << 0;
    QTest::newRow("Blue") << "Shape14" << 0xFF0000u << 0 << 0 << 255;
    QTest::newRow("Fuchsia") << "Shape15" << 0xFF00FFu << 255 << 0 << 255;
    QTest::newRow("Aqua") << "Shape16" << 0xFFFF00u << 0 << 255 << 255;
    QTest::newRow("White") << "Shape17" << 0xFFFFFFu << 255 << 255 << 255;
}

void TestPalette::everySwatch()
{
    QFETCH(QString, swatch);
    QFETCH(uint, fill);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);

    TShape *shape = this->swatch(swatch);
    QCOMPARE(shape->fill(), TColor(fill));
    verifyColour(255, 255, 255);

    press(shape, Qt::LeftButton);
    release(shape, Qt::LeftButton);

    verifyColour(red, green, blue);
}

void TestPalette::writesDuringSelection_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<QStringList>("writes");

    const QList<int> white{255, 255, 255};
    // Step 1 shows the swatch's fill; each slider then refreshes with the others not yet moved.
    QTest::newRow("Shape3 from white") << "Shape3" << white << 3
                                       << QStringList{fillEntry(0x000080),
                                                      fillEntry(0x00FFFF),
                                                      textEntry("#FFFF00"),
                                                      fillEntry(0x0000FF),
                                                      textEntry("#FF0000"),
                                                      fillEntry(0x000080),
                                                      textEntry("#800000")};
    QTest::newRow("Shape2 from white") << "Shape2" << white << 3
                                       << QStringList{fillEntry(0x000000),
                                                      fillEntry(0x00FFFF),
                                                      textEntry("#FFFF00"),
                                                      fillEntry(0x0000FF),
                                                      textEntry("#FF0000"),
                                                      fillEntry(0x000000),
                                                      textEntry("#000000")};
    // The preview already has the fill from step 1 when the one refresh comes.
    QTest::newRow("Shape14 from black") << "Shape14" << QList<int>{0, 0, 0} << 1
                                        << QStringList{fillEntry(0xFF0000), textEntry("#0000FF")};
    QTest::newRow("Shape17 at start") << "Shape17" << white << 0 << QStringList{};
    QTest::newRow("Shape6 when already navy")
        << "Shape6" << QList<int>{0, 0, 128} << 0 << QStringList{};
    QTest::newRow("Shape10 after silver by hand")
        << "Shape10" << QList<int>{192, 192, 192} << 0 << QStringList{};
}

void TestPalette::writesDuringSelection()
{
    QFETCH(QString, swatch);
    QFETCH(QList<int>, start);
    QFETCH(int, refreshes);
    QFETCH(QStringList, writes);

    setChannels(start[0], start[1], start[2]);
    const WriteLog log(m_form->controls());

    press(this->swatch(swatch), Qt::LeftButton);

    QCOMPARE(log.entries, writes);
    QCOMPARE(log.refreshes, refreshes);
    const TColor fill = this->swatch(swatch)->fill();
    verifyColour(Colour::redOf(fill), Colour::greenOf(fill), Colour::blueOf(fill));
}

void TestPalette::onePaintPerSelection_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<int>("paints");

    QTest::newRow("Shape3 from white") << "Shape3" << 1;
    QTest::newRow("Shape2 from white, three fills on the way") << "Shape2" << 1;
    QTest::newRow("Shape17 from white, nothing changes") << "Shape17" << 0;
}

void TestPalette::onePaintPerSelection()
{
    QFETCH(QString, swatch);
    QFETCH(int, paints);

    QWidget *preview = m_form->controls().Shape1;
    QTRY_VERIFY(preview->isVisible());
    QCoreApplication::processEvents();
    const PaintCounter counter(preview);

    press(this->swatch(swatch), Qt::LeftButton);
    QTRY_COMPARE(counter.paints, paints);
    // Anything still queued would come now.
    QTest::qWait(50);
    QCOMPARE(counter.paints, paints);
}

void TestPalette::pressKinds_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("selections");

    const QPoint centre(24, 12);
    QTest::newRow("right") << Qt::RightButton << centre << false << 1;
    QTest::newRow("middle") << Qt::MiddleButton << centre << false << 1;
    // Outside the rounded outline, inside the box.
    QTest::newRow("top-left corner pixel") << Qt::LeftButton << QPoint(0, 0) << false << 1;
    QTest::newRow("bottom-right corner pixel") << Qt::RightButton << QPoint(48, 24) << false << 1;
    QTest::newRow("double click") << Qt::LeftButton << centre << true << 2;
    QTest::newRow("right double click") << Qt::RightButton << centre << true << 2;
}

void TestPalette::pressKinds()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, pos);
    QFETCH(bool, doubleClick);
    QFETCH(int, selections);

    TShape *maroon = swatch("Shape3");
    QCOMPARE(maroon->size(), QSize(49, 25));
    const QSignalSpy pressed(maroon, &TShape::mouseDown);

    const QPoint windowPos = maroon->mapTo(m_form.get(), pos);
    if (doubleClick)
        QTest::mouseDClick(m_form->windowHandle(), button, {}, windowPos);
    else
        QTest::mouseClick(m_form->windowHandle(), button, {}, windowPos);

    QCOMPARE(pressed.count(), selections);
    verifyColour(128, 0, 0);
}

void TestPalette::secondPressOfDoubleClickSelectsOnItsOwn()
{
    // The event Qt delivers in place of the second press, on its own.
    TShape *blue = swatch("Shape14");
    QTest::mouseDClick(blue, Qt::LeftButton);
    release(blue, Qt::LeftButton);
    verifyColour(0, 0, 255);
}

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
