// Draws the Qt window offscreen in the Win32 window's system colours, at start and after a swatch
// press, and compares each picture pixel by pixel with a screenshot of the Win32 window's client
// area in the same state. Only what neither build draws itself is left out: the scroll bars and
// push buttons (each toolkit's own controls), the labels (text only, each toolkit's rasteriser)
// and the rows of the code panel's field that hold text. The outlines, the corners of the
// swatches, the fills, the bevels, the field around the text and the window's background must be
// the same pixels.
//
// Usage: qtpicture SYSCOLORS SWATCH WIN32_START.png WIN32_PRESSED.png OUT_DIR
//   SYSCOLORS  the Win32 window's system colours, "index red green blue" a line (winhelper
//              syscolors); SWATCH the swatch pressed between the two pictures.
// Writes OUT_DIR/qt-start.png, qt-pressed.png and, for each state, diff-*.png: differing pixels
// red, left-out pixels grey, the rest the Qt picture faded. Exits 1 on any difference.
#include "Unit1.h"
#include "tbutton.h"
#include "tlabel.h"
#include "tpanel.h"
#include "tscrollbar.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPalette>
#include <QTest>
#include <QTextStream>

#include <cstdio>

namespace {

// The system colours' indices, as GetSysColor numbers them.
enum SysColour {
    windowText = 8,
    buttonFace = 15,
    buttonShadow = 16,
    buttonText = 18,
    highlight = 20
};

bool readColours(const QString &path, QMap<int, QColor> &colours)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        int index = -1, red = 0, green = 0, blue = 0;
        in >> index >> red >> green >> blue;
        if (index >= 0 && in.status() == QTextStream::Ok)
            colours[index] = QColor(red, green, blue);
    }
    for (int index : {windowText, buttonFace, buttonShadow, buttonText, highlight}) {
        if (!colours.contains(index))
            return false;
    }
    return true;
}

// The pixels left out: each toolkit's own controls and text.
QImage maskOf(const TForm1 &form, const QImage &qt, const QImage &win32)
{
    QImage mask(qt.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    const auto leaveOut = [&mask](const QRect &box) {
        for (int y = qMax(0, box.top()); y <= qMin(mask.height() - 1, box.bottom()); ++y) {
            for (int x = qMax(0, box.left()); x <= qMin(mask.width() - 1, box.right()); ++x)
                mask.setPixel(x, y, 255);
        }
    };
    for (const QWidget *control :
         form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<const TScrollBar *>(control) || qobject_cast<const TButton *>(control))
            leaveOut(control->geometry());
        // A label's box is its text's extent, one pixel wider in the platform's synthetic bold.
        else if (qobject_cast<const TLabel *>(control))
            leaveOut(control->geometry().adjusted(0, 0, 1, 0));
        else if (qobject_cast<const TPanel *>(control)) {
            // The field's rows where either picture has a pixel other than the field's colour.
            const QRect field = control->geometry().adjusted(2, 2, -2, -2);
            const QRgb face = qt.pixel(field.topLeft());
            for (int y = field.top(); y <= field.bottom(); ++y) {
                bool text = false;
                for (int x = field.left(); x <= field.right() && !text; ++x)
                    text = qt.pixel(x, y) != face || win32.pixel(x, y) != face;
                if (text)
                    leaveOut(QRect(field.left(), y, field.width(), 1));
            }
        }
    }
    return mask;
}

// A pixel that agrees, faded towards white so that the differing ones stand out in red.
QRgb faded(QRgb pixel)
{
    const auto fade = [](int channel) {
        return 255 - (255 - channel) * 2 / 5;
    };
    return qRgb(fade(qRed(pixel)), fade(qGreen(pixel)), fade(qBlue(pixel)));
}

QString controlAt(const TForm1 &form, QPoint point)
{
    for (const QWidget *control :
         form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->geometry().contains(point) && !control->objectName().isEmpty())
            return control->objectName();
    }
    return QStringLiteral("the window's background");
}

// The number of differing pixels, each of the first few named; writes the diff picture.
int compare(const TForm1 &form,
            const QString &state,
            const QImage &qt,
            const QImage &win32,
            const QString &outDir)
{
    const QImage mask = maskOf(form, qt, win32);
    QImage diff = qt.copy();
    int differing = 0;
    int compared = 0;
    for (int y = 0; y < qt.height(); ++y) {
        for (int x = 0; x < qt.width(); ++x) {
            if (qGray(mask.pixel(x, y)) != 0) {
                diff.setPixel(x, y, qRgb(128, 128, 128));
                continue;
            }
            ++compared;
            const QColor mine = qt.pixelColor(x, y);
            if (qt.pixel(x, y) == win32.pixel(x, y)) {
                diff.setPixel(x, y, faded(qt.pixel(x, y)));
                continue;
            }
            diff.setPixel(x, y, qRgb(255, 0, 0));
            if (++differing <= 12)
                std::printf("  %s: (%d,%d) in %s: Qt %s, Win32 %s\n",
                            qPrintable(state),
                            x,
                            y,
                            qPrintable(controlAt(form, QPoint(x, y))),
                            qPrintable(mine.name()),
                            qPrintable(win32.pixelColor(x, y).name()));
        }
    }
    diff.save(outDir + QStringLiteral("/diff-%1.png").arg(state));
    std::printf("%s: %d pixels compared, %d left out, %d differ\n",
                qPrintable(state),
                compared,
                qt.width() * qt.height() - compared,
                differing);
    return differing;
}

QImage loadScreenshot(const QString &path, QSize size)
{
    QImage image(path);
    if (image.isNull() || image.size() != size) {
        std::fprintf(stderr,
                     "qtpicture: %s is not a %dx%d picture\n",
                     qPrintable(path),
                     size.width(),
                     size.height());
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: qtpicture SYSCOLORS SWATCH WIN32_START.png WIN32_PRESSED.png "
                     "OUT_DIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[5]);
    QMap<int, QColor> colours;
    if (!readColours(QString::fromLocal8Bit(argv[1]), colours)) {
        std::fprintf(stderr, "qtpicture: %s holds no complete system colours\n", argv[1]);
        return 2;
    }
    QPalette palette = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, colours[buttonFace]);
    palette.setColor(QPalette::Light, colours[highlight]);
    palette.setColor(QPalette::Dark, colours[buttonShadow]);
    palette.setColor(QPalette::WindowText, colours[windowText]);
    palette.setColor(QPalette::ButtonText, colours[buttonText]);
    QApplication::setPalette(palette);

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "qtpicture: the window was never exposed\n");
        return 1;
    }
    QApplication::processEvents();
    const QImage start = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto *swatch = form.findChild<QWidget *>(QString::fromLocal8Bit(argv[2]));
    if (!swatch) {
        std::fprintf(stderr, "qtpicture: the window has no %s\n", argv[2]);
        return 2;
    }
    QTest::mouseClick(swatch, Qt::LeftButton);
    QApplication::processEvents();
    const QImage pressed = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    start.save(outDir + QStringLiteral("/qt-start.png"));
    pressed.save(outDir + QStringLiteral("/qt-pressed.png"));

    const QImage win32Start = loadScreenshot(QString::fromLocal8Bit(argv[3]), start.size());
    const QImage win32Pressed = loadScreenshot(QString::fromLocal8Bit(argv[4]), start.size());
    if (win32Start.isNull() || win32Pressed.isNull())
        return 2;
    const int differing = compare(form, QStringLiteral("start"), start, win32Start, outDir)
                          + compare(form, QStringLiteral("pressed"), pressed, win32Pressed, outDir);
    return differing == 0 ? 0 : 1;
}
