// The form under a size a window manager forces on it, on the offscreen platform: its layout
// stays whole at its own size, centred on its own background, and comes back once let go.
#include "Unit1.h"
#include "titlebar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QSignalSpy>

#include <QImage>
#include <QTest>
#include <QWindow>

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
        const int bar = Huevane::addTitleBar(form);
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

private:
    std::unique_ptr<TForm1> m_form;
    QImage m_plain;
};

QTEST_MAIN(FixedFrameTest)
#include "tst_fixedframe.moc"
