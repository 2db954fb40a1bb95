// The form under a size a window manager forces on it, on the offscreen platform: its layout
// stays whole at its own size, centred on its own background, and comes back once let go. And
// its own title bar: the look each desktop gets, GNOME's drawn as its header bars are, and
// what a screen reader reads of the bar and the window.
#include "Unit1.h"
#include "titlebar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QSignalSpy>

#include <QImage>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr QSize formSize(458, 240);

// What the window shows now, as the window system would put it on the screen.
QImage picture(QWidget &form)
{
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A manager's configure: the native window gets the size, whatever the widget's limits say.
bool forceSize(TForm1 &form, QSize size)
{
    form.windowHandle()->resize(size);
    return QTest::qWaitFor([&] { return form.size() == size; });
}

} // namespace

class FixedFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<TForm1>();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_form->size(), formSize);
        m_plain = picture(*m_form);
    }
    void cleanup() { m_form.reset(); }

    void centredUnderForcedSize_data()
    {
        QTest::addColumn<QSize>("forced");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("tiled") << QSize(1020, 728) << QPoint(281, 244);
        QTest::newRow("fullscreen") << QSize(1024, 768) << QPoint(283, 264);
        QTest::newRow("odd sizes round down") << QSize(801, 601) << QPoint(171, 180);
        QTest::newRow("wider only") << QSize(700, 240) << QPoint(121, 0);
        QTest::newRow("one pixel more") << QSize(459, 241) << QPoint(0, 0);
        QTest::newRow("narrower, taller") << QSize(300, 400) << QPoint(0, 80);
        QTest::newRow("smaller") << QSize(400, 200) << QPoint(0, 0);
    }
    void centredUnderForcedSize()
    {
        QFETCH(QSize, forced);
        QFETCH(QPoint, at);
        const QList<QWidget *> controls
            = m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QList<QRect> places;
        for (const QWidget *control : controls)
            places.append(control->geometry());
        QVERIFY(forceSize(*m_form, forced));
        // Every control keeps its place in the form, and the form stands at `at`: a side that
        // got shorter keeps the form's start in view.
        for (qsizetype i = 0; i < controls.size(); ++i)
            QCOMPARE(controls[i]->geometry(), places[i].translated(at));
        if (forced.width() >= formSize.width() && forced.height() >= formSize.height()) {
            const QImage shown = picture(*m_form);
            QCOMPARE(shown.copy(QRect(at, formSize)), m_plain);
            const QRgb background = m_form->palette().color(QPalette::Button).rgb();
            if (at != QPoint(0, 0)) {
                QCOMPARE(shown.pixel(0, 0), background);
                QCOMPARE(shown.pixel(forced.width() - 1, forced.height() - 1), background);
            }
        }
        // Let go: back to its own size, with the layout where it was.
        QVERIFY(forceSize(*m_form, formSize));
        QCOMPARE(picture(*m_form), m_plain);
    }

    void controlsComeBackAfterSeveralForcedSizes()
    {
        QList<QRect> places;
        const QList<QWidget *> controls
            = m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (const QWidget *control : controls)
            places.append(control->geometry());
        for (const QSize size : {QSize(1024, 768), QSize(400, 200), QSize(800, 600), formSize}) {
            QVERIFY(forceSize(*m_form, size));
        }
        for (qsizetype i = 0; i < controls.size(); ++i)
            QCOMPARE(controls[i]->geometry(), places[i]);
    }

    // Where the compositor draws no frame: the form's own bar above a client area of the same
    // size and layout, outside the keyboard order, with minimise and close and nothing else.
    void ownTitleBar()
    {
        // Alone on the screen, so that it is drawn active as the plain form was.
        m_form.reset();
        TForm1 form;
        QList<QWidget *> order;
        for (QWidget *w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain())
            order.append(w);
        const int bar = Huevane::addTitleBar(form, Huevane::TitleBarLook::Palette);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form.size(), formSize + QSize(0, bar));
        const QImage shown = picture(form);
        QCOMPARE(shown.copy(QRect(QPoint(0, bar), formSize)), m_plain);

        auto *titleBar = form.findChild<QWidget *>(QStringLiteral("TitleBar"));
        QVERIFY(titleBar);
        QCOMPARE(titleBar->geometry(), QRect(0, 0, formSize.width(), bar));
        const QList<QAbstractButton *> buttons = titleBar->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 2);
        QStringList names;
        for (QAbstractButton *button : buttons) {
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            // What a screen reader reads: a push button with its name, not a bare glyph.
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(button);
            QVERIFY(reader);
            QCOMPARE(reader->role(), QAccessible::Button);
            names.append(reader->text(QAccessible::Name));
        }
        QCOMPARE(names, QStringList({QStringLiteral("Minimise"), QStringLiteral("Close")}));
        QList<QWidget *> after;
        for (QWidget *w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                after.append(w);
        }
        QList<QWidget *> before;
        for (QWidget *w : order) {
            if (w->focusPolicy() & Qt::TabFocus)
                before.append(w);
        }
        QCOMPARE(after, before);

        auto *minimise = titleBar->findChild<QAbstractButton *>(QStringLiteral("MinimiseButton"));
        QVERIFY(minimise);
        minimise->click();
        QVERIFY(QTest::qWaitFor([&] { return form.isMinimized(); }));
        form.showNormal();
        auto *close = titleBar->findChild<QAbstractButton *>(QStringLiteral("CloseButton"));
        QVERIFY(close);
        close->click();
        QVERIFY(!form.isVisible());
    }

    void lookOfEachDesktop_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<bool>("headerBar");
        QTest::newRow("GNOME") << QByteArray("GNOME") << true;
        QTest::newRow("a distribution's session") << QByteArray("ubuntu:GNOME") << true;
        QTest::newRow("GNOME last of three") << QByteArray("a:b:GNOME") << true;
        QTest::newRow("GNOME Classic") << QByteArray("GNOME-Classic:GNOME") << true;
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("KDE") << QByteArray("KDE") << false;
        QTest::newRow("a longer name") << QByteArray("GNOMEX") << false;
        QTest::newRow("names are case-sensitive") << QByteArray("gnome") << false;
        QTest::newRow("only GNOME's own") << QByteArray("GNOME-Classic") << false;
        QTest::newRow("empty names around") << QByteArray("::KDE:") << false;
    }
    void lookOfEachDesktop()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(bool, headerBar);
        QCOMPARE(Huevane::titleBarLookFor(desktop) == Huevane::TitleBarLook::HeaderBar, headerBar);
    }

    // GNOME's header bar as its own programs draw it on that desktop (measured there, light
    // style): a ground of #EBEBEB with a line of #DADADA at its foot, the caption in the
    // middle of the bar, bold and dark, round buttons of 24 pixels whose circles are #D9D9D9,
    // the close button's 11 pixels from the bar's end; and the form below it as it was.
    void headerBarLook()
    {
        m_form.reset();
        TForm1 form;
        const int bar = Huevane::addTitleBar(form, Huevane::TitleBarLook::HeaderBar);
        QCOMPARE(bar, 47);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.size(), formSize + QSize(0, bar));
        const QImage shown = picture(form);
        QCOMPARE(shown.copy(QRect(QPoint(0, bar), formSize)), m_plain);
        auto grey = [&](int x, int y) {
            const QRgb pixel = shown.pixel(x, y);
            return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) ? qRed(pixel) : -1;
        };
        auto near = [](int got, int want) {
            return got >= want - 2 && got <= want + 2;
        };
        QCOMPARE(grey(2, 2), 0xeb);
        QCOMPARE(grey(200, 44), 0xeb);
        QVERIFY2(near(grey(200, 46), 0xda), qPrintable(QString::number(grey(200, 46))));
        // The close button's circle: its right edge 11 pixels in, level with the bar's middle.
        const int middle = 23;
        QVERIFY(near(grey(458 - 12, middle), 0xd9));
        QCOMPARE(grey(458 - 10, middle), 0xeb);
        QVERIFY(near(grey(458 - 12 - 23, middle), 0xd9));
        QVERIFY(near(grey(458 - 12 - 19, middle - 8), 0xd9));
        // Its corners stay the bar's ground: a circle, not a square.
        QCOMPARE(grey(458 - 12 - 22, middle - 11), 0xeb);
        // The caption: dark ink, centred on the bar's width within a pixel or two.
        int left = 458, right = -1, darkest = 255;
        for (int y = 0; y < bar - 1; ++y) {
            for (int x = 0; x < 458 - 80; ++x) {
                const int level = qGray(shown.pixel(x, y));
                darkest = std::min(darkest, level);
                if (level < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(right > left, "no caption on the bar");
        QVERIFY2(std::abs((left + right) / 2 - 458 / 2) <= 2,
                 qPrintable(QStringLiteral("caption from %1 to %2").arg(left).arg(right)));
        QVERIFY2(darkest < 0x40, qPrintable(QString::number(darkest)));
    }

    // What a screen reader meets: the window as a frame, and its bar as a title bar named by
    // the caption, which it follows.
    void readAsFrameWithTitleBar()
    {
        m_form.reset();
        TForm1 form;
        Huevane::addTitleBar(form, Huevane::TitleBarLook::HeaderBar);
        Huevane::readAsFrame(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), form.windowTitle());
        auto *titleBar = form.findChild<QWidget *>(QStringLiteral("TitleBar"));
        QVERIFY(titleBar);
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(titleBar);
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::TitleBar);
        QVERIFY(!form.windowTitle().isEmpty());
        QCOMPARE(bar->text(QAccessible::Name), form.windowTitle());
        QCOMPARE(bar->parent()->object(), &form);
        form.setWindowTitle(QStringLiteral("Renamed"));
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Renamed"));
        // Its buttons are still the bar's children with their names and their Press.
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface *child = bar->child(i);
            names.append(child->text(QAccessible::Name));
            QVERIFY(child->actionInterface());
            QVERIFY(child->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        }
        QCOMPARE(names, QStringList({QStringLiteral("Minimise"), QStringLiteral("Close")}));
    }

private:
    std::unique_ptr<TForm1> m_form;
    QImage m_plain;
};

QTEST_MAIN(FixedFrameTest)
#include "tst_fixedframe.moc"
