// The hand-drawn controls at a device pixel ratio other than 1 (QT_SCALE_FACTOR, set by CTest):
// the code panel, the preview and the swatches must be the 96-dpi picture scaled, with every
// outline equally thick on opposite sides, and no pixel of the window may be left unpainted.
#include "Unit1.h"

#include <QApplication>
#include <QSet>
#include <QTest>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Device pixel of a logical coordinate, as the window's backing store places widget edges.
int device(qreal logical, qreal ratio) { return qRound(logical * ratio); }

QRect deviceBox(const QRect &logical, qreal ratio)
{
    const int left = device(logical.left(), ratio);
    const int top = device(logical.top(), ratio);
    return QRect(QPoint(left, top),
                 QPoint(device(logical.left() + logical.width(), ratio) - 1,
                        device(logical.top() + logical.height(), ratio) - 1));
}

// The first and the last 96-dpi pixel that a device pixel overlaps, and one more on each side:
// an outline may start on either side of a device pixel that a 96-dpi pixel's edge cuts.
std::pair<int, int> nearby96DpiPixels(int device, qreal ratio)
{
    return {int(std::floor(device / ratio)) - 1, int(std::ceil((device + 1) / ratio))};
}

// Colour runs along one line of device pixels, from a box's edge inwards.
struct Run
{
    QRgb colour;
    int length;
};

QList<Run> runsFrom(const QImage &image, QPoint start, QPoint step, int count)
{
    QList<Run> runs;
    QPoint at = start;
    for (int i = 0; i < count; ++i, at += step) {
        const QRgb colour = image.pixel(at) | 0xFF000000u;
        if (!runs.isEmpty() && runs.last().colour == colour)
            ++runs.last().length;
        else
            runs.append({colour, 1});
    }
    return runs;
}

QString describe(const QList<Run> &runs, int count)
{
    QStringList parts;
    for (const Run &run : runs.mid(0, count))
        parts << QStringLiteral("%1x%2").arg(QColor(run.colour).name()).arg(run.length);
    return parts.join(u' ');
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drawnAsAt96Dpi_data();
    void drawnAsAt96Dpi();
    void outlinesEvenlyThick_data();
    void outlinesEvenlyThick();
    void noPixelUnpainted();

private:
    QWidget *control(const QString &name) const { return m_form->findChild<QWidget *>(name); }
    // The window as it looks at 96 dpi, painted in this same process.
    QImage atOneToOne() const;

    std::unique_ptr<TForm1> m_form;
    qreal m_ratio = 1;
};

void TestHiDpi::initTestCase()
{
    m_form = std::make_unique<TForm1>();
    m_ratio = m_form->devicePixelRatioF();
    m_form.reset();
    if (qFuzzyCompare(m_ratio, 1.0))
        QSKIP("runs with QT_SCALE_FACTOR other than 1");
    qInfo("device pixel ratio %g", m_ratio);
}

void TestHiDpi::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->devicePixelRatioF(), m_ratio);
    // A fill that differs from the window, the outline and the bevels.
    m_form->controls().ScrollBar2->setValue(128);
    // The code's text is the one part that is not a picture scaled; a fixture without it.
    m_form->controls().Panel1->setCaption(QString());
}

void TestHiDpi::cleanup() { m_form.reset(); }

QImage TestHiDpi::atOneToOne() const
{
    QImage image(m_form->size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::magenta);
    m_form->render(&image);
    return image;
}

static void addControlRows(bool blackSwatch)
{
    QTest::addColumn<QString>("name");
    QTest::newRow("code panel") << "Panel1";
    QTest::newRow("preview") << "Shape1";
    // Shape2 is black inside: its outline cannot be told from its fill.
    for (int swatch = blackSwatch ? 2 : 3; swatch <= 17; ++swatch) {
        const QString name = QStringLiteral("Shape%1").arg(swatch);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestHiDpi::drawnAsAt96Dpi_data() { addControlRows(true); }

void TestHiDpi::drawnAsAt96Dpi()
{
    QFETCH(QString, name);

    const QImage reference = atOneToOne();
    QCOMPARE(reference.pixelColor(8, 8), QColor(Qt::black));
    const QImage scaled = m_form->grab().toImage();
    QCOMPARE(scaled.size(), (QSizeF(m_form->size()) * m_ratio).toSize());

    const QRect box = control(name)->geometry();
    const QRect pixels = deviceBox(box, m_ratio);
    int wrong = 0;
    QString first;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const auto [left, right] = nearby96DpiPixels(x, m_ratio);
            const auto [top, bottom] = nearby96DpiPixels(y, m_ratio);
            QSet<QRgb> allowed;
            for (int ry = qMax(top, 0); ry <= qMin(bottom, reference.height() - 1); ++ry) {
                for (int rx = qMax(left, 0); rx <= qMin(right, reference.width() - 1); ++rx)
                    allowed.insert(reference.pixel(rx, ry) | 0xFF000000u);
            }
            const QRgb got = scaled.pixel(x, y) | 0xFF000000u;
            if (allowed.contains(got))
                continue;
            if (wrong++ == 0) {
                first = QStringLiteral("device (%1,%2) is %3, not a colour of 96-dpi (%4..%5, "
                                       "%6..%7)")
                            .arg(x)
                            .arg(y)
                            .arg(QColor(got).name())
                            .arg(left)
                            .arg(right)
                            .arg(top)
                            .arg(bottom);
            }
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels wrong; %2").arg(wrong).arg(first)));
}

void TestHiDpi::outlinesEvenlyThick_data() { addControlRows(false); }

void TestHiDpi::outlinesEvenlyThick()
{
    QFETCH(QString, name);

    const bool panel = name == u"Panel1";
    const QPalette colours = control(name)->palette();
    const QRgb black = qRgb(0, 0, 0);
    const QRgb light = colours.color(QPalette::Light).rgb();
    const QRgb dark = colours.color(QPalette::Dark).rgb();
    // From the edge inwards: the rings' colours on the top or left side and on the bottom or
    // right side.
    const QList<QRgb> nearSide = panel ? QList<QRgb>{light, dark} : QList<QRgb>{black};
    const QList<QRgb> farSide = panel ? QList<QRgb>{dark, light} : QList<QRgb>{black};
    const int rings = int(nearSide.size());

    const QImage scaled = m_form->grab().toImage();
    const QRect pixels = deviceBox(control(name)->geometry(), m_ratio);
    const int thickness = qMax(1, qRound(m_ratio));
    const QPoint middle = pixels.center();
    struct Side
    {
        const char *name;
        QPoint start;
        QPoint step;
        int count;
        const QList<QRgb> &expected;
    };
    const QList<Side> sides{
        {"left", {pixels.left(), middle.y()}, {1, 0}, pixels.width(), nearSide},
        {"right", {pixels.right(), middle.y()}, {-1, 0}, pixels.width(), farSide},
        {"top", {middle.x(), pixels.top()}, {0, 1}, pixels.height(), nearSide},
        {"bottom", {middle.x(), pixels.bottom()}, {0, -1}, pixels.height(), farSide},
    };
    for (const Side &side : sides) {
        const QList<Run> runs = runsFrom(scaled, side.start, side.step, side.count);
        const QString seen = QStringLiteral("%1 side: %2")
                                 .arg(QLatin1StringView(side.name))
                                 .arg(describe(runs, rings + 1));
        QVERIFY2(runs.size() > rings, qPrintable(seen));
        for (int ring = 0; ring < rings; ++ring) {
            QVERIFY2(runs[ring].colour == side.expected[ring], qPrintable(seen));
            QVERIFY2(runs[ring].length == thickness, qPrintable(seen));
        }
    }
}

void TestHiDpi::noPixelUnpainted()
{
    // What the window paints over a colour it never uses.
    QImage image((QSizeF(m_form->size()) * m_ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(m_ratio);
    const QRgb sentinel = qRgb(255, 0, 254);
    image.fill(sentinel);
    m_form->render(&image);

    int unpainted = 0;
    QPoint first;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xFF000000u) == sentinel && unpainted++ == 0)
                first = QPoint(x, y);
        }
    }
    const QWidget *under = m_form->childAt((QPointF(first) / m_ratio).toPoint());
    QVERIFY2(unpainted == 0,
             qPrintable(QStringLiteral("%1 device pixels unpainted, the first at (%2,%3) in %4")
                            .arg(unpainted)
                            .arg(first.x())
                            .arg(first.y())
                            .arg(under ? under->objectName() : QStringLiteral("the window"))));
}

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
