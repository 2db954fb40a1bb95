// The main window as its form builds it, driven through its real widgets on the offscreen
// platform: layout, fonts, start state, focus, keyboard and mouse, painting and what a screen
// reader is told.
#include "Unit1.h"
#include "outline.h"
#include "probes.h"

#include "palette.h"
#include "tclipboard.h"
#include "ttimer.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Takes what "Clipboard" exports, so that no test depends on the desktop's clipboard.
class RecordingClipboard : public TClipboard
{
public:
    void setAsText(const QString &text) override { texts.append(text); }
    void keepAfterExit() override {}

    QStringList texts;
};

// What a colour looks like on an 8-bit-per-channel surface: palette colours can carry more
// precision than a grab does.
QColor onScreen(const QColor &colour) { return QColor::fromRgb(colour.rgb()); }

QString code(int red, int green, int blue)
{
    return QString::fromStdString(Colour::formatColourCode(red, green, blue));
}

// The box of a label that fits its text.
QSize fittedSize(const QWidget *label, const QString &text)
{
    const QFontMetrics metrics(label->font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// The box a widget has each time it receives a paint, seen before the widget's own handler.
class PaintedBoxes : public QObject
{
public:
    explicit PaintedBoxes(QWidget *widget) { widget->installEventFilter(this); }

    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            sizes.append(static_cast<QWidget *>(watched)->size());
        return false;
    }
};

const Colour::Preset *presetOf(const QString &swatch)
{
    for (const Colour::Preset &preset : Colour::presets) {
        if (QString::fromUtf8(preset.swatch.data(), qsizetype(preset.swatch.size())) == swatch)
            return &preset;
    }
    return nullptr;
}

} // namespace

class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void sliderSettings_data();
    void sliderSettings();
    void swatches_data();
    void swatches();
    void fonts_data();
    void fonts();
    void labelsPaintFitted_data();
    void labelsPaintFitted();
    void labelRefitsAtOnce_data();
    void labelRefitsAtOnce();
    void window();
    void startState();
    void sliderChangeRefreshesOnce_data();
    void sliderChangeRefreshesOnce();

    void activationFocusesClipboardButton();
    void tabOrder_data();
    void tabOrder();
    void arrowKeysWalkFocusList_data();
    void arrowKeysWalkFocusList();
    void arrowKeysOnSlider_data();
    void arrowKeysOnSlider();
    void modifiedArrowsDoNothing_data();
    void modifiedArrowsDoNothing();
    void enterAndEscape_data();
    void enterAndEscape();
    void heldKeyOnButton_data();
    void heldKeyOnButton();

    void pressFocusesButtonOnlyWithLeft_data();
    void pressFocusesButtonOnlyWithLeft();
    void releaseOnlyOfAHeldButton();
    void pressOnInertAreaChangesNothing_data();
    void pressOnInertAreaChangesNothing();
    void subLineArrowLowersByOne_data();
    void subLineArrowLowersByOne();

    void previewPixels_data();
    void previewPixels();
    void panelBevel();
    void previewPaintsOncePerEvent_data();
    void previewPaintsOncePerEvent();

    void accessibleNames_data();
    void accessibleNames();
    void accessibleTextsFollowCode();

private:
    bool showActive();
    QWidget *control(const QString &name) const;

    std::unique_ptr<TForm1> m_form;
    RecordingClipboard *m_clipboard = nullptr;
    TClipboard *m_previousClipboard = nullptr;
};

void TestForm::initTestCase() { QAccessible::setActive(true); }

void TestForm::cleanupTestCase() { QAccessible::setActive(false); }

void TestForm::init()
{
    m_clipboard = new RecordingClipboard;
    m_previousClipboard = SetClipboard(m_clipboard);
    m_form = std::make_unique<TForm1>();
}

void TestForm::cleanup()
{
    m_form.reset();
    delete SetClipboard(m_previousClipboard);
    m_clipboard = nullptr;
}

bool TestForm::showActive()
{
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    return QTest::qWaitForWindowActive(m_form.get());
}

QWidget *TestForm::control(const QString &name) const { return m_form->findChild<QWidget *>(name); }

void TestForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry"); // an empty size: fitted to the text
    QTest::addColumn<QString>("text");

    QTest::newRow("Shape1") << "Shape1"
                            << "TShape" << QRect(8, 8, 185, 161) << QString();
    for (int swatch = 2; swatch <= 17; ++swatch) {
        const int column = (swatch - 2) % 8 + 1;
        const int top = swatch <= 9 ? 180 : 208;
        const QString name = QStringLiteral("Shape%1").arg(swatch);
        QTest::newRow(qPrintable(name))
            << name << "TShape" << QRect(8 + 56 * (column - 1), top, 49, 25) << QString();
    }
    QTest::newRow("Label1") << "Label1"
                            << "TLabel" << QRect(212, 20, 0, 0) << "R";
    QTest::newRow("Label2") << "Label2"
                            << "TLabel" << QRect(212, 48, 0, 0) << "G";
    QTest::newRow("Label3") << "Label3"
                            << "TLabel" << QRect(212, 76, 0, 0) << "B";
    QTest::newRow("ScrollBar1") << "ScrollBar1"
                                << "TScrollBar" << QRect(228, 20, 221, 16) << QString();
    QTest::newRow("ScrollBar2") << "ScrollBar2"
                                << "TScrollBar" << QRect(228, 48, 221, 16) << QString();
    QTest::newRow("ScrollBar3") << "ScrollBar3"
                                << "TScrollBar" << QRect(228, 76, 221, 16) << QString();
    QTest::newRow("Button1") << "Button1"
                             << "TButton" << QRect(348, 136, 89, 21) << "Clipboard";
    QTest::newRow("Button3") << "Button3"
                             << "TButton" << QRect(348, 104, 89, 21) << "Bright";
    QTest::newRow("Button2") << "Button2"
                             << "TButton" << QRect(240, 104, 89, 21) << "Dark";
    QTest::newRow("Panel1") << "Panel1"
                            << "TPanel" << QRect(240, 136, 89, 21) << "#FFFFFF";
}

void TestForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    QWidget *widget = control(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), m_form.get());
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);

    QString shown;
    if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *panel = qobject_cast<TPanel *>(widget))
        shown = panel->caption();
    QCOMPARE(shown, text);

    QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.isEmpty()) {
        // A label's box is fitted by the time the window is on screen; nothing shows it before.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(widget->size(), fittedSize(widget, text));
    } else {
        QCOMPARE(widget->size(), geometry.size());
    }
}

void TestForm::sliderSettings_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("red") << "ScrollBar1";
    QTest::newRow("green") << "ScrollBar2";
    QTest::newRow("blue") << "ScrollBar3";
}

void TestForm::sliderSettings()
{
    QFETCH(QString, name);

    auto *bar = qobject_cast<TScrollBar *>(control(name));
    QVERIFY(bar);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 255);
    QCOMPARE(bar->value(), 255);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), 1);
}

void TestForm::swatches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("fill"); // red in the low byte

    const QList<std::pair<const char *, uint>> fills{
        {"Shape2", 0x000000},
        {"Shape3", 0x000080},
        {"Shape4", 0x008000},
        {"Shape5", 0x008080},
        {"Shape6", 0x800000},
        {"Shape7", 0x800080},
        {"Shape8", 0x808000},
        {"Shape9", 0x808080},
        {"Shape10", 0xC0C0C0},
        {"Shape11", 0x0000FF},
        {"Shape12", 0x00FF00},
        {"Shape13", 0x00FFFF},
        {"Shape14", 0xFF0000},
        {"Shape15", 0xFF00FF},
        {"Shape16", 0xFFFF00},
        {"Shape17", 0xFFFFFF},
    };
    for (const auto &[name, fill] : fills)
        QTest::newRow(name) << QString::fromLatin1(name) << fill;
}

void TestForm::swatches()
{
    QFETCH(QString, name);
    QFETCH(uint, fill);

    auto *swatch = qobject_cast<TShape *>(control(name));
    QVERIFY(swatch);
    QCOMPARE(swatch->shape(), TShape::stRoundRect);
    QCOMPARE(swatch->fill(), fill);

    // The form and the preset table are two copies of the same data.
    const Colour::Preset *preset = presetOf(name);
    QVERIFY(preset);
    QCOMPARE(preset->fill, fill);
    QCOMPARE(Colour::composeColour(preset->red, preset->green, preset->blue), fill);

    const QString expectedName
        = QString::fromUtf8(preset->name.data(), qsizetype(preset->name.size())) + u' '
          + code(preset->red, preset->green, preset->blue);
    QCOMPARE(swatch->accessibleName(), expectedName);

    // Pixel for pixel the core's picture, the window showing through the corners outside the
    // rounded outline: the same pixels the Win32 window cuts.
    const QImage drawn = m_form->grab(swatch->geometry()).toImage();
    const QColor background = onScreen(m_form->palette().color(m_form->backgroundRole()));
    QImage expected(swatch->size(), QImage::Format_RGB32);
    expected.fill(background);
    QPainter painter(&expected);
    for (const Colour::InkBox &box :
         Colour::shapePicture(swatch->width(), swatch->height(), true)) {
        const QColor ink
            = box.ink == Colour::Ink::Outline ? QColor(Qt::black) : swatch->brushColor();
        painter.fillRect(QRect(box.box.x, box.box.y, box.box.width, box.box.height), ink);
    }
    painter.end();
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (drawn.pixelColor(x, y) != expected.pixelColor(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) of %3 is %4, the core has %5")
                                     .arg(x)
                                     .arg(y)
                                     .arg(name,
                                          drawn.pixelColor(x, y).name(),
                                          expected.pixelColor(x, y).name())));
        }
    }
}

void TestForm::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("fixedPitch");

    const QString proportional = QStringLiteral("ＭＳ Ｐゴシック");
    const QString fixed = QStringLiteral("ＭＳ ゴシック");
    for (const char *button : {"Button1", "Button2", "Button3"})
        QTest::newRow(button) << button << proportional << 12 << false << false;
    for (const char *label : {"Label1", "Label2", "Label3"})
        QTest::newRow(label) << label << proportional << 13 << true << false;
    QTest::newRow("Panel1") << "Panel1" << fixed << 13 << false << true;
}

void TestForm::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, fixedPitch);

    const QWidget *widget = control(name);
    QVERIFY(widget);
    // Nothing has drawn the panel yet, and its face's substitutes wait for that: the panel's
    // own accessor must give them before the face is resolved, or Qt keeps a proportional one.
    const auto *panel = qobject_cast<const TPanel *>(widget);
    const QFont font = panel ? panel->captionFont() : widget->font();
    QCOMPARE(font, widget->font());
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pixelSize(), pixels);

    const QFontInfo used(font);
    QCOMPARE(used.pixelSize(), pixels);
    QCOMPARE(used.bold(), bold);
    QVERIFY2(used.fixedPitch() == fixedPitch, qPrintable(used.family()));
}

void TestForm::labelsPaintFitted_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("painted");

    const QStringList all{"Label1", "Label2", "Label3"};
    QTest::newRow("on screen") << "show" << all;
    QTest::newRow("window rendered, never shown") << "grab window" << all;
    QTest::newRow("label rendered, never shown") << "grab Label2" << QStringList{"Label2"};
}

void TestForm::labelsPaintFitted()
{
    QFETCH(QString, how);
    QFETCH(QStringList, painted);

    std::vector<std::unique_ptr<PaintedBoxes>> boxes;
    for (const QString &name : painted)
        boxes.push_back(std::make_unique<PaintedBoxes>(control(name)));

    if (how == u"show") {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QTRY_VERIFY(std::all_of(
            boxes.begin(), boxes.end(), [](const auto &box) { return !box->sizes.isEmpty(); }));
    } else if (how == u"grab window") {
        QCOMPARE(m_form->grab().size(), m_form->size());
    } else {
        QWidget *label = control(painted.first());
        QCOMPARE(label->grab().size(), fittedSize(label, qobject_cast<QLabel *>(label)->text()));
    }

    // From its first paint on, each label shows the box of its text.
    for (qsizetype i = 0; i < painted.size(); ++i) {
        const auto *label = qobject_cast<QLabel *>(control(painted[i]));
        QVERIFY(label);
        QVERIFY2(!boxes[std::size_t(i)]->sizes.isEmpty(), qPrintable(painted[i]));
        for (const QSize &size : std::as_const(boxes[std::size_t(i)]->sizes))
            QCOMPARE(size, fittedSize(label, label->text()));
    }
}

void TestForm::labelRefitsAtOnce_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("text"); // empty: cleared, the box stays that of "R"
    QTest::addColumn<int>("pixels");

    QTest::newRow("text on screen") << "shown"
                                    << "Rot" << 13;
    QTest::newRow("font on screen") << "shown"
                                    << "R" << 20;
    QTest::newRow("text and font on screen") << "shown"
                                             << "WW" << 9;
    QTest::newRow("text after hiding") << "hidden"
                                       << "Rot" << 13;
    QTest::newRow("font after hiding") << "hidden"
                                       << "R" << 20;
    QTest::newRow("cleared on screen") << "shown"
                                       << "" << 13;
    QTest::newRow("cleared before shown") << "unshown"
                                          << "" << 13;
    QTest::newRow("cleared, then a font, before shown") << "unshown"
                                                        << "" << 20;
}

void TestForm::labelRefitsAtOnce()
{
    QFETCH(QString, when);
    QFETCH(QString, text);
    QFETCH(int, pixels);

    TLabel *label = m_form->controls().Label1;
    if (when != u"unshown") {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    if (when == u"hidden") {
        m_form->hide();
        QTRY_VERIFY(!m_form->windowHandle()->isExposed());
    }
    const QSize before = label->size();

    label->setText(text);
    label->setFontHeight(pixels);
    if (!text.isEmpty()) {
        // Before any event is processed: whoever reads the box next sees it fitted.
        QCOMPARE(label->size(), fittedSize(label, text));
        return;
    }
    if (when == u"unshown") {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Fitted to "R" in the font it had when its text went, as when it fitted at once.
        QFont font = label->font();
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        QCOMPARE(label->size(), QSize(metrics.horizontalAdvance(u'R'), metrics.height()));
    } else {
        QCOMPARE(label->size(), before);
    }
}

void TestForm::window()
{
    TForm1 &form = *m_form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Huevane"));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.size(), QSize(458, 240));
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    QCOMPARE(form.pos(), QPoint(211, 120));

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(458, 240));
    QCOMPARE(form.pos(), QPoint(211, 120));
}

void TestForm::startState()
{
    const Ui::TForm1 &ui = m_form->controls();
    QCOMPARE(ui.Shape1->fill(), Colour::TColor(0xFFFFFF));
    QCOMPARE(ui.Shape1->shape(), TShape::stRectangle);
    QCOMPARE(ui.Panel1->caption(), QStringLiteral("#FFFFFF"));
    for (const TScrollBar *bar : {ui.ScrollBar1, ui.ScrollBar2, ui.ScrollBar3})
        QCOMPARE(bar->value(), 255);
    for (const TTimer *timer : {m_form->Timer1(), m_form->Timer2()}) {
        QVERIFY(!timer->isEnabled());
        QVERIFY(!timer->isRunning());
    }
    QCOMPARE(m_form->Timer1()->objectName(), QStringLiteral("Timer1"));
    QCOMPARE(m_form->Timer2()->objectName(), QStringLiteral("Timer2"));
    QVERIFY(m_clipboard->texts.isEmpty());
}

void TestForm::sliderChangeRefreshesOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("refreshes");

    QTest::newRow("red to 0") << "ScrollBar1" << 0 << "#00FFFF" << 1;
    QTest::newRow("green to 128") << "ScrollBar2" << 128 << "#FF80FF" << 1;
    QTest::newRow("blue to 171") << "ScrollBar3" << 171 << "#FFFFAB" << 1;
    QTest::newRow("red unchanged") << "ScrollBar1" << 255 << "#FFFFFF" << 0;
    QTest::newRow("blue clamped to unchanged") << "ScrollBar3" << 300 << "#FFFFFF" << 0;
}

void TestForm::sliderChangeRefreshesOnce()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QString, code);
    QFETCH(int, refreshes);

    const Ui::TForm1 &ui = m_form->controls();
    auto *bar = qobject_cast<TScrollBar *>(control(name));
    QVERIFY(bar);
    QSignalSpy captions(ui.Panel1, &TPanel::captionChanged);
    bar->setValue(value);
    QCOMPARE(captions.size(), refreshes);
    QCOMPARE(ui.Panel1->caption(), code);
    QCOMPARE(ui.Shape1->fill(),
             Colour::composeColour(
                 ui.ScrollBar1->value(), ui.ScrollBar2->value(), ui.ScrollBar3->value()));
}

void TestForm::activationFocusesClipboardButton()
{
    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    QCOMPARE(QApplication::focusWidget(), ui.Button1);
    QVERIFY(ui.Button1->isDefault());
    QVERIFY(!ui.Button2->isDefault());
    QVERIFY(!ui.Button3->isDefault());
}

void TestForm::tabOrder_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("visits");

    QTest::newRow("Tab")
        << Qt::KeyboardModifiers()
        << QStringList{"ScrollBar1", "ScrollBar2", "ScrollBar3", "Button3", "Button2", "Button1"};
    QTest::newRow("Shift+Tab")
        << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << QStringList{"Button2", "Button3", "ScrollBar3", "ScrollBar2", "ScrollBar1", "Button1"};
}

void TestForm::tabOrder()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, visits);

    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    for (const QString &expected : visits) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), expected);
        // The default button is the focused one, and none while a slider has the focus.
        for (const TButton *button : {ui.Button1, ui.Button2, ui.Button3})
            QCOMPARE(button->isDefault(), button == focus);
    }
}

void TestForm::arrowKeysWalkFocusList_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");

    QTest::newRow("Right on Button1") << "Button1" << int(Qt::Key_Right) << "ScrollBar1";
    QTest::newRow("Down on Button3") << "Button3" << int(Qt::Key_Down) << "Button2";
    QTest::newRow("Up on Button3") << "Button3" << int(Qt::Key_Up) << "ScrollBar3";
    QTest::newRow("Right on Button2 to the panel") << "Button2" << int(Qt::Key_Right) << "Panel1";
    QTest::newRow("Right on the panel wraps") << "Panel1" << int(Qt::Key_Right) << "Button1";
    QTest::newRow("Down on the panel wraps") << "Panel1" << int(Qt::Key_Down) << "Button1";
    QTest::newRow("Left on Button1 wraps") << "Button1" << int(Qt::Key_Left) << "Panel1";
    QTest::newRow("Left on the panel") << "Panel1" << int(Qt::Key_Left) << "Button2";
    QTest::newRow("Up on the panel") << "Panel1" << int(Qt::Key_Up) << "Button2";
}

void TestForm::arrowKeysWalkFocusList()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, focus);

    QVERIFY(showActive());
    QWidget *from = control(start);
    QVERIFY(from);
    from->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), from);

    QSignalSpy captions(m_form->controls().Panel1, &TPanel::captionChanged);
    QTest::keyClick(from, Qt::Key(key));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(captions.size(), 0);
}

void TestForm::arrowKeysOnSlider_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("code");

    const Qt::KeyboardModifiers none;
    QTest::newRow("Left on green") << "ScrollBar2" << int(Qt::Key_Left) << none << 254 << "#FFFEFF";
    QTest::newRow("Down on red") << "ScrollBar1" << int(Qt::Key_Down) << none << 254 << "#FEFFFF";
    QTest::newRow("Left on blue") << "ScrollBar3" << int(Qt::Key_Left) << none << 254 << "#FFFFFE";
    QTest::newRow("Right on green at the top")
        << "ScrollBar2" << int(Qt::Key_Right) << none << 255 << "#FFFFFF";
    // A slider's arrows are its own with a modifier too: never a move of the focus.
    QTest::newRow("Shift+Right on green at the top")
        << "ScrollBar2" << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 255
        << "#FFFFFF";
    QTest::newRow("Shift+Left on red")
        << "ScrollBar1" << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 254
        << "#FEFFFF";
    QTest::newRow("Ctrl+Left on blue")
        << "ScrollBar3" << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier) << 254
        << "#FFFFFE";
}

void TestForm::arrowKeysOnSlider()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, value);
    QFETCH(QString, code);

    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    auto *bar = qobject_cast<TScrollBar *>(control(name));
    QVERIFY(bar);
    bar->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), bar);

    QSignalSpy captions(ui.Panel1, &TPanel::captionChanged);
    QTest::keyClick(bar, Qt::Key(key), modifiers);
    QCOMPARE(QApplication::focusWidget(), bar);
    QCOMPARE(bar->value(), value);
    QCOMPARE(ui.Panel1->caption(), code);
    QCOMPARE(captions.size(), value == 255 ? 0 : 1);
}

void TestForm::modifiedArrowsDoNothing_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    const Qt::KeyboardModifiers control(Qt::ControlModifier);
    QTest::newRow("Shift+Right on Dark") << "Button2" << int(Qt::Key_Right) << shift;
    QTest::newRow("Ctrl+Right on Dark") << "Button2" << int(Qt::Key_Right) << control;
    QTest::newRow("Shift+Left on Clipboard") << "Button1" << int(Qt::Key_Left) << shift;
    QTest::newRow("Alt+Down on Bright")
        << "Button3" << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+Up on the panel") << "Panel1" << int(Qt::Key_Up) << control;
}

void TestForm::modifiedArrowsDoNothing()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    QWidget *target = control(focus);
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);
    QSignalSpy captions(ui.Panel1, &TPanel::captionChanged);

    QTest::keyClick(target, Qt::Key(key), modifiers);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(captions.size(), 0);
}

void TestForm::enterAndEscape_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("clicked"); // the button that clicks, if any

    const Qt::KeyboardModifiers none;
    QTest::newRow("Return on Button1") << "Button1" << int(Qt::Key_Return) << none << "Button1";
    QTest::newRow("Enter on Button1") << "Button1" << int(Qt::Key_Enter) << none << "Button1";
    QTest::newRow("keypad Enter on Button1")
        << "Button1" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << "Button1";
    QTest::newRow("Return on Button2") << "Button2" << int(Qt::Key_Return) << none << "Button2";
    for (const auto &[label, modifier] : {std::pair{"Shift", Qt::ShiftModifier},
                                          std::pair{"Ctrl", Qt::ControlModifier},
                                          std::pair{"Alt", Qt::AltModifier}}) {
        QTest::addRow("%s+Return on Button1", label)
            << "Button1" << int(Qt::Key_Return) << Qt::KeyboardModifiers(modifier) << QString();
        QTest::addRow("%s+Enter on Button1", label)
            << "Button1" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(modifier) << QString();
    }
    QTest::newRow("Return on a slider") << "ScrollBar1" << int(Qt::Key_Return) << none << QString();
    QTest::newRow("Enter on a slider") << "ScrollBar3" << int(Qt::Key_Enter) << none << QString();
    QTest::newRow("Return on the panel") << "Panel1" << int(Qt::Key_Return) << none << QString();
    QTest::newRow("Enter on the panel") << "Panel1" << int(Qt::Key_Enter) << none << QString();
    QTest::newRow("Escape on Button1") << "Button1" << int(Qt::Key_Escape) << none << QString();
    QTest::newRow("Escape on a slider") << "ScrollBar2" << int(Qt::Key_Escape) << none << QString();
}

void TestForm::enterAndEscape()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, clicked);

    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    QWidget *target = control(focus);
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    QList<std::pair<TButton *, std::shared_ptr<QSignalSpy>>> clicks;
    for (TButton *button : {ui.Button1, ui.Button2, ui.Button3})
        clicks.append({button, std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked)});
    QSignalSpy captions(ui.Panel1, &TPanel::captionChanged);

    QTest::keyClick(target, Qt::Key(key), modifiers);
    for (const auto &[button, spy] : clicks)
        QCOMPARE(spy->size(), button->objectName() == clicked ? 1 : 0);
    QCOMPARE(m_clipboard->texts, clicked == u"Button1" ? QStringList{"#FFFFFF"} : QStringList());
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(captions.size(), 0);
    QVERIFY(!m_form->Timer1()->isEnabled());
    QVERIFY(!m_form->Timer2()->isEnabled());
}

void TestForm::heldKeyOnButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");

    // Held for three repeats. Each press of Enter is a click; Space clicks once, when let go.
    const Qt::KeyboardModifiers none;
    QTest::newRow("Return held on Clipboard") << "Button1" << int(Qt::Key_Return) << none << 4;
    QTest::newRow("Enter held on Clipboard") << "Button1" << int(Qt::Key_Enter) << none << 4;
    QTest::newRow("keypad Enter held on Clipboard")
        << "Button1" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 4;
    QTest::newRow("Space held on Clipboard") << "Button1" << int(Qt::Key_Space) << none << 1;
    QTest::newRow("Return held on Dark") << "Button2" << int(Qt::Key_Return) << none << 4;
    QTest::newRow("Space held on Bright") << "Button3" << int(Qt::Key_Space) << none << 1;
}

void TestForm::heldKeyOnButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);

    QVERIFY(showActive());
    auto *button = qobject_cast<TButton *>(control(focus));
    QVERIFY(button);
    button->setFocus(Qt::OtherFocusReason);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");

    // As a keyboard repeats a held key: a marked release and press after the first press.
    QTest::simulateEvent(button, true, key, modifiers, text, false);
    for (int i = 0; i < 3; ++i) {
        QTest::simulateEvent(button, false, key, modifiers, text, true);
        QTest::simulateEvent(button, true, key, modifiers, text, true);
    }
    QTest::simulateEvent(button, false, key, modifiers, text, false);

    QCOMPARE(clicked.size(), clicks);
    // Each click of "Clipboard" is an export; the clipboard ends the same.
    QCOMPARE(m_clipboard->texts,
             focus == u"Button1" ? QStringList(clicks, QStringLiteral("#FFFFFF")) : QStringList());
    QVERIFY(!m_form->Timer1()->isEnabled());
    QVERIFY(!m_form->Timer2()->isEnabled());
    QVERIFY(!button->isDown());
}

void TestForm::pressFocusesButtonOnlyWithLeft_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");

    QTest::newRow("left on Bright") << "Button1"
                                    << "Button3" << Qt::LeftButton << true;
    QTest::newRow("left on Dark") << "Button1"
                                  << "Button2" << Qt::LeftButton << true;
    QTest::newRow("left on Clipboard") << "ScrollBar2"
                                       << "Button1" << Qt::LeftButton << true;
    QTest::newRow("right on Bright") << "Button1"
                                     << "Button3" << Qt::RightButton << false;
    QTest::newRow("middle on Bright") << "Button1"
                                      << "Button3" << Qt::MiddleButton << false;
    QTest::newRow("right on Dark") << "ScrollBar1"
                                   << "Button2" << Qt::RightButton << false;
    QTest::newRow("middle on Clipboard") << "ScrollBar3"
                                         << "Button1" << Qt::MiddleButton << false;
}

void TestForm::pressFocusesButtonOnlyWithLeft()
{
    QFETCH(QString, start);
    QFETCH(QString, target);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);

    QVERIFY(showActive());
    QWidget *from = control(start);
    auto *pressed = qobject_cast<TButton *>(control(target));
    QVERIFY(from);
    QVERIFY(pressed);
    from->setFocus(Qt::OtherFocusReason);

    QTest::mousePress(pressed, button);
    QCOMPARE(QApplication::focusWidget(), moves ? pressed : from);
    QCOMPARE(pressed->isDefault(), moves);
    QTest::mouseRelease(pressed, button);
    QCOMPARE(QApplication::focusWidget(), moves ? pressed : from);
}

void TestForm::releaseOnlyOfAHeldButton()
{
    QVERIFY(showActive());
    TButton *dark = m_form->controls().Button2;
    QSignalSpy pressed(dark, &TButton::mouseDown);
    QSignalSpy released(dark, &TButton::mouseUp);

    // A release that no press on the button began (the press was elsewhere, or was cut short
    // and already reported) is not the button's.
    QTest::mouseRelease(dark, Qt::LeftButton);
    QTest::mouseRelease(dark, Qt::RightButton);
    QCOMPARE(released.size(), 0);

    // With two held, each release is reported once; the second of one button is not.
    QTest::mousePress(dark, Qt::LeftButton);
    QTest::mousePress(dark, Qt::RightButton);
    QCOMPARE(pressed.size(), 2);
    QTest::mouseRelease(dark, Qt::RightButton);
    QTest::mouseRelease(dark, Qt::RightButton);
    QCOMPARE(released.size(), 1);
    QTest::mouseRelease(dark, Qt::LeftButton);
    QCOMPARE(released.size(), 2);
    QVERIFY(!m_form->Timer1()->isEnabled());
}

void TestForm::pressOnInertAreaChangesNothing_data()
{
    QTest::addColumn<QString>("name"); // empty: the window's own background
    QTest::addColumn<Qt::MouseButton>("button");

    for (const char *name : {"Shape1", "Label1", "Label3", "Panel1", ""}) {
        const QString where = *name ? QString::fromLatin1(name) : QStringLiteral("background");
        for (const auto &[label, button] : {std::pair{"left", Qt::LeftButton},
                                            std::pair{"right", Qt::RightButton},
                                            std::pair{"middle", Qt::MiddleButton}}) {
            QTest::addRow("%s on %s", label, qPrintable(where))
                << QString::fromLatin1(name) << button;
        }
    }
}

void TestForm::pressOnInertAreaChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(Qt::MouseButton, button);

    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    QWidget *target = name.isEmpty() ? m_form.get() : control(name);
    QVERIFY(target);
    // Between the preview and the labels nothing but the window lies.
    const QPoint at = name.isEmpty() ? QPoint(200, 100) : target->rect().center();
    if (name.isEmpty())
        QVERIFY(!m_form->childAt(at));

    QSignalSpy captions(ui.Panel1, &TPanel::captionChanged);
    QList<std::shared_ptr<QSignalSpy>> slides;
    for (TScrollBar *bar : {ui.ScrollBar1, ui.ScrollBar2, ui.ScrollBar3})
        slides.append(std::make_shared<QSignalSpy>(bar, &QScrollBar::valueChanged));

    QTest::mousePress(target, button, {}, at);
    QTest::mouseRelease(target, button, {}, at);
    QCOMPARE(captions.size(), 0);
    for (const auto &spy : slides)
        QCOMPARE(spy->size(), 0);
    QCOMPARE(ui.Shape1->fill(), Colour::TColor(0xFFFFFF));
    QCOMPARE(QApplication::focusWidget(), ui.Button1);
}

void TestForm::subLineArrowLowersByOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");

    QTest::newRow("red") << "ScrollBar1"
                         << "#FEFFFF";
    QTest::newRow("green") << "ScrollBar2"
                           << "#FFFEFF";
    QTest::newRow("blue") << "ScrollBar3"
                          << "#FFFFFE";
}

void TestForm::subLineArrowLowersByOne()
{
    QFETCH(QString, name);
    QFETCH(QString, code);

    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    auto *bar = qobject_cast<TScrollBar *>(control(name));
    QVERIFY(bar);
    const QRect arrow = scrollBarPartRect(bar, QStyle::SC_ScrollBarSubLine);
    QVERIFY(!arrow.isEmpty());

    QSignalSpy captions(ui.Panel1, &TPanel::captionChanged);
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
    QCOMPARE(bar->value(), 254);
    QCOMPARE(captions.size(), 1);
    QCOMPARE(ui.Panel1->caption(), code);
}

void TestForm::previewPixels_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    QTest::newRow("white at start") << 255 << 255 << 255;
    QTest::newRow("orange") << 255 << 128 << 0;
}

void TestForm::previewPixels()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);

    const Ui::TForm1 &ui = m_form->controls();
    ui.ScrollBar1->setValue(red);
    ui.ScrollBar2->setValue(green);
    ui.ScrollBar3->setValue(blue);

    const QImage preview = ui.Shape1->grab().toImage();
    QCOMPARE(preview.size(), QSize(185, 161));
    const QColor outline(Qt::black);
    const QColor fill(red, green, blue);
    QCOMPARE(preview.pixelColor(0, 0), outline);
    QCOMPARE(preview.pixelColor(184, 160), outline);
    QCOMPARE(preview.pixelColor(184, 0), outline);
    QCOMPARE(preview.pixelColor(0, 160), outline);
    QCOMPARE(preview.pixelColor(1, 1), fill);
    QCOMPARE(preview.pixelColor(183, 159), fill);
    QCOMPARE(preview.pixelColor(92, 80), fill);
}

void TestForm::panelBevel()
{
    TPanel *panel = m_form->controls().Panel1;
    const QImage image = panel->grab().toImage();
    const QColor light = onScreen(panel->palette().color(QPalette::Light));
    const QColor dark = onScreen(panel->palette().color(QPalette::Dark));
    QVERIFY(light != dark);
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;

    // Raised outside, lowered inside.
    QCOMPARE(image.pixelColor(0, 0), light);
    QCOMPARE(image.pixelColor(right, bottom), dark);
    QCOMPARE(image.pixelColor(1, 1), dark);
    QCOMPARE(image.pixelColor(right - 1, bottom - 1), light);
    QCOMPARE(image.pixelColor(2, 2), onScreen(panel->palette().color(QPalette::Button)));
}

void TestForm::previewPaintsOncePerEvent_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("paints");

    QTest::newRow("three writes") << 10 << 128 << 200 << 1;
    QTest::newRow("no change") << 255 << 255 << 255 << 0;
}

void TestForm::previewPaintsOncePerEvent()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, paints);

    QVERIFY(showActive());
    const Ui::TForm1 &ui = m_form->controls();
    PaintCounter preview(ui.Shape1);
    // A label away from the preview marks when a repaint pass has run.
    PaintCounter marker(ui.Label1);
    ui.Label1->update();
    QTRY_VERIFY(marker.paints > 0);

    preview.paints = 0;
    marker.paints = 0;
    ui.ScrollBar1->setValue(red);
    ui.ScrollBar2->setValue(green);
    ui.ScrollBar3->setValue(blue);
    ui.Label1->update();
    QTRY_VERIFY(marker.paints > 0);
    QCoreApplication::processEvents();
    QCOMPARE(preview.paints, paints);
    QCOMPARE(ui.Shape1->fill(), Colour::composeColour(red, green, blue));
}

void TestForm::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<int>("value"); // -1: no value to report

    QTest::newRow("red") << "ScrollBar1"
                         << "Red" << 255;
    QTest::newRow("green") << "ScrollBar2"
                           << "Green" << 255;
    QTest::newRow("blue") << "ScrollBar3"
                          << "Blue" << 255;
    QTest::newRow("preview") << "Shape1"
                             << "Preview" << -1;
    QTest::newRow("swatch") << "Shape3"
                            << "Maroon #800000" << -1;
    QTest::newRow("panel") << "Panel1"
                           << "#FFFFFF" << -1;
    QTest::newRow("Clipboard") << "Button1"
                               << "Clipboard" << -1;
}

void TestForm::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QFETCH(int, value);

    QWidget *widget = control(name);
    QVERIFY(widget);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
    QAccessibleValueInterface *values = accessible->valueInterface();
    if (value < 0)
        return;
    QVERIFY(values);
    QCOMPARE(values->currentValue().toInt(), value);
    QCOMPARE(values->minimumValue().toInt(), 0);
    QCOMPARE(values->maximumValue().toInt(), 255);
}

void TestForm::accessibleTextsFollowCode()
{
    const Ui::TForm1 &ui = m_form->controls();
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(ui.Panel1);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(ui.Button1);
    QAccessibleInterface *green = QAccessible::queryAccessibleInterface(ui.ScrollBar2);
    QVERIFY(panel);
    QVERIFY(button);
    QVERIFY(green && green->valueInterface());
    // The layout's words, the start code in them replaced: no wording of the window's own.
    QString layoutWords = button->text(QAccessible::Description);
    QVERIFY(layoutWords.contains(u"#FFFFFF"));

    ui.ScrollBar2->setValue(128);
    QCOMPARE(green->valueInterface()->currentValue().toInt(), 128);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("#FF80FF"));
    QCOMPARE(button->text(QAccessible::Description),
             layoutWords.replace(QStringLiteral("#FFFFFF"), QStringLiteral("#FF80FF")));

    // Through the value interface, as a screen reader would set it.
    green->valueInterface()->setCurrentValue(0);
    QCOMPARE(ui.ScrollBar2->value(), 0);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("#FF00FF"));
}

QTEST_MAIN(TestForm)
#include "tst_form.moc"
