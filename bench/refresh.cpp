// What one refresh costs inside the process, for the program's window and for the plain-Qt
// floor: 255 slider steps and one swatch selection, each followed by the repaint it asks for.
// Run under callgrind (only the measured part is collected); it prints the paints it saw.
// "ramp" holds "Dark" from white until black and prints how long the 255 ticks took.
//
// "build" is the window's construction alone, which runs before it can be shown; "shown" and
// "start" all that runs from before the application object until the window is shown and until
// it has painted ("floor-fit": the floor with its labels fitted to their texts).
//
// Usage: bench_refresh build|steps|swatch product|floor
//        bench_refresh shown|start product|floor|floor-fit
//        bench_refresh ramp

#include "floorwindow.h"

#include "Unit1.h"
#include "fonts.h"
#include "inputmethod.h"
#include "probes.h"
#include "ttimer.h"

#include <valgrind/callgrind.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Handles what the last input asked for, the repaint included.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void press(QWidget *widget, QEvent::Type type)
{
    const QPointF local(4, 4);
    QMouseEvent event(type,
                      local,
                      widget->mapToGlobal(local),
                      Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The refresh a plain Qt program would write for the floor window.
void bindFloorRefresh(const FloorWindow &floor)
{
    const auto refresh = [floor] {
        const QColor colour(
            floor.sliders[0]->value(), floor.sliders[1]->value(), floor.sliders[2]->value());
        QPalette colours = floor.preview->palette();
        colours.setColor(QPalette::Window, colour);
        floor.preview->setPalette(colours);
        floor.code->setText(colour.name().toUpper());
    };
    for (QScrollBar *slider : floor.sliders)
        QObject::connect(slider, &QScrollBar::valueChanged, floor.preview, refresh);
}

class FloorSwatch : public QObject
{
public:
    FloorSwatch(const FloorWindow &floor, QWidget *swatch, QColor colour)
        : m_floor(floor)
        , m_colour(colour)
    {
        swatch->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            m_floor.sliders[2]->setValue(m_colour.blue());
            m_floor.sliders[1]->setValue(m_colour.green());
            m_floor.sliders[0]->setValue(m_colour.red());
        }
        return false;
    }

private:
    FloorWindow m_floor;
    QColor m_colour;
};

struct Subject
{
    std::unique_ptr<QWidget> window;
    QWidget *preview = nullptr;
    QScrollBar *slider = nullptr;
    QWidget *swatch = nullptr; // the maroon one
};

Subject makeSubject(bool floor)
{
    Subject subject;
    if (floor) {
        const FloorWindow built = buildFloorWindow();
        bindFloorRefresh(built);
        new FloorSwatch(built, built.swatches[1], QColor(0x80, 0, 0));
        subject.window.reset(built.window);
        subject.preview = built.preview;
        subject.slider = built.sliders[0];
        subject.swatch = built.swatches[1];
    } else {
        auto *form = new TForm1;
        subject.window.reset(form);
        subject.preview = form->controls().Shape1;
        subject.slider = form->controls().ScrollBar1;
        subject.swatch = form->controls().Shape3;
    }
    subject.window->show();
    QElapsedTimer waited;
    waited.start();
    while (!subject.window->windowHandle()->isExposed() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    settle();
    return subject;
}

int ramp()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    QElapsedTimer clock;
    int ticks = 0;
    qint64 lastTick = 0;
    QObject::connect(form->Timer1(), &TTimer::timer, form.get(), [&] {
        ++ticks;
        lastTick = clock.nsecsElapsed();
        if (ticks == 255)
            QApplication::quit();
    });
    QTimer::singleShot(500, form.get(), [&] {
        clock.start();
        press(form->controls().Button2, QEvent::MouseButtonPress);
    });
    QTimer::singleShot(30000, qApp, &QApplication::quit);
    QApplication::exec();
    press(form->controls().Button2, QEvent::MouseButtonRelease);
    std::printf("ticks=%d ramp_s=%.4f code=%s\n",
                ticks,
                double(lastTick) / 1e9,
                qPrintable(form->controls().Panel1->caption()));
    return ticks == 255 ? 0 : 1;
}

} // namespace

// From before the application object until the window has been shown ("shown") or has painted
// ("start"); callgrind counts the GUI thread only, which is the one the window waits for.
int start(const char *who, bool untilPainted, int argc, char **argv)
{
    const bool floor = std::strncmp(who, "floor", 5) == 0;
    CALLGRIND_TOGGLE_COLLECT;
    // The program's own start: no input method, and the font database filled on a thread.
    std::optional<NoInputMethod> inputMethod;
    if (!floor)
        inputMethod.emplace();
    QApplication application(argc, argv);
    inputMethod.reset();
    std::optional<FontDatabaseFill> fonts;
    if (!floor)
        fonts.emplace();
    std::unique_ptr<QWidget> window(
        floor ? buildFloorWindow(std::strcmp(who, "floor-fit") == 0).window : new TForm1);
    window->show();
    if (!untilPainted) {
        CALLGRIND_TOGGLE_COLLECT;
        return 0;
    }
    QElapsedTimer waited;
    waited.start();
    while (!window->windowHandle()->isExposed() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    settle();
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
}

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "";
    const char *who = argc > 2 ? argv[2] : "product";
    if (std::strcmp(mode, "start") == 0 || std::strcmp(mode, "shown") == 0)
        return start(who, std::strcmp(mode, "start") == 0, argc, argv);
    QApplication application(argc, argv);
    if (std::strcmp(mode, "ramp") == 0)
        return ramp();
    const bool floor = argc > 2 && std::strcmp(argv[2], "floor") == 0;
    if (std::strcmp(mode, "build") == 0) {
        CALLGRIND_TOGGLE_COLLECT;
        std::unique_ptr<QWidget> window(floor ? buildFloorWindow().window : new TForm1);
        CALLGRIND_TOGGLE_COLLECT;
        return 0;
    }
    Subject subject = makeSubject(floor);
    PaintCounter previewPaints(subject.preview);

    if (std::strcmp(mode, "steps") == 0) {
        CALLGRIND_TOGGLE_COLLECT;
        for (int step = 0; step < 255; ++step) {
            subject.slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
            settle();
        }
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("steps=255 value=%d preview_paints=%d\n",
                    subject.slider->value(),
                    previewPaints.paints);
        return subject.slider->value() == 0 ? 0 : 1;
    }
    if (std::strcmp(mode, "swatch") == 0) {
        CALLGRIND_TOGGLE_COLLECT;
        press(subject.swatch, QEvent::MouseButtonPress);
        press(subject.swatch, QEvent::MouseButtonRelease);
        settle();
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("swatch=1 preview_paints=%d\n", previewPaints.paints);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: bench_refresh build|steps|swatch|shown|start product|floor, or ramp\n");
    return 2;
}
