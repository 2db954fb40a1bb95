// The benchmarks' floor window, built from stock Qt widgets.
#include "floorwindow.h"

#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "../app/icons/huevane-16.xpm"
#include "../app/icons/huevane-32.xpm"

namespace {

QFrame *box(QWidget *parent, const QRect &geometry, const QColor &fill)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(geometry);
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, fill);
    colours.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(colours);
    frame->setAutoFillBackground(true);
    return frame;
}

} // namespace

FloorWindow buildFloorWindow(bool fitLabels)
{
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"),
                                QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("Sans Serif")});
    FloorWindow floor;
    auto *window = new QWidget;
    floor.window = window;
    window->setWindowTitle(QStringLiteral("Huevane"));
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint);
    window->setFixedSize(458, 240);
    window->move(211, 120);
    QFont windowFont(QStringLiteral("ＭＳ Ｐゴシック"));
    windowFont.setPixelSize(12);
    window->setFont(windowFont);
    QIcon icon;
    icon.addPixmap(QPixmap(huevane_32_xpm));
    icon.addPixmap(QPixmap(huevane_16_xpm));
    window->setWindowIcon(icon);

    floor.preview = box(window, QRect(8, 8, 185, 161), Qt::white);
    static const QRgb fills[16] = {0x000000,
                                   0x800000,
                                   0x008000,
                                   0x808000,
                                   0x000080,
                                   0x800080,
                                   0x008080,
                                   0x808080,
                                   0xC0C0C0,
                                   0xFF0000,
                                   0x00FF00,
                                   0xFFFF00,
                                   0x0000FF,
                                   0xFF00FF,
                                   0x00FFFF,
                                   0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        const QRect geometry(8 + 56 * (i % 8), i < 8 ? 180 : 208, 49, 25);
        floor.swatches[i] = box(window, geometry, QColor::fromRgb(fills[i]));
    }

    QFont labelFont = windowFont;
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    const char *letters[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromLatin1(letters[i]), window);
        label->setFont(labelFont);
        label->setGeometry(212, 20 + 28 * i, 16, 16);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (fitLabels)
            label->adjustSize();
    }
    for (int i = 0; i < 3; ++i) {
        auto *slider = new QScrollBar(Qt::Horizontal, window);
        slider->setGeometry(228, 20 + 28 * i, 221, 16);
        slider->setRange(0, 255);
        slider->setPageStep(1);
        slider->setValue(255);
        floor.sliders[i] = slider;
    }
    auto *copy = new QPushButton(QStringLiteral("Clipboard"), window);
    copy->setGeometry(348, 136, 89, 21);
    auto *bright = new QPushButton(QStringLiteral("Bright"), window);
    bright->setGeometry(348, 104, 89, 21);
    auto *dark = new QPushButton(QStringLiteral("Dark"), window);
    dark->setGeometry(240, 104, 89, 21);

    floor.code = new QLabel(QStringLiteral("#FFFFFF"), window);
    floor.code->setGeometry(240, 136, 89, 21);
    floor.code->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    floor.code->setAlignment(Qt::AlignCenter);
    QFont codeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    codeFont.setPixelSize(13);
    floor.code->setFont(codeFont);

    for (int i = 0; i < 2; ++i) {
        auto *timer = new QTimer(window);
        timer->setInterval(50);
    }
    copy->setFocus();
    return floor;
}
