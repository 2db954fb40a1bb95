// Resident memory before and after a long session's worth of work on the real window: 100,000
// refreshes from slider changes, then full "Dark" and "Bright" ramps from one end to the other,
// with the event loop painting in between. Prints figures; judges nothing.
// Usage: bench_memory [REFRESHES [RAMP_CYCLES]]
#include "Unit1.h"
#include "tbutton.h"
#include "tscrollbar.h"
#include "ttimer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <cstdio>
#include <cstdlib>

#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif

namespace {

// Resident set size in KiB, from /proc; -1 where that is not available.
long residentKiB()
{
#if defined(Q_OS_LINUX)
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    long pages = 0;
    long resident = -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * (::sysconf(_SC_PAGESIZE) / 1024);
#else
    return -1;
#endif
}

void report(const char *stage, long kib, qint64 ms)
{
    std::printf("%-34s %8ld KiB resident  (%lld ms)\n", stage, kib, qlonglong(ms));
    std::fflush(stdout);
}

void press(QWidget *button, QEvent::Type type)
{
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent event(type,
                      at,
                      button->mapToGlobal(at),
                      Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &event);
}

// Holds a ramp button down for `ticks` ticks of its timer, given by hand so that a cycle takes
// as long as the work does rather than 50 ms a step.
void ramp(QWidget *button, TTimer *timer, int ticks)
{
    press(button, QEvent::MouseButtonPress);
    for (int tick = 0; tick < ticks; ++tick) {
        emit timer->timer();
        if (tick % 16 == 15)
            QCoreApplication::processEvents();
    }
    press(button, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const long refreshes = argc > 1 ? std::atol(argv[1]) : 100000;
    const long rampCycles = argc > 2 ? std::atol(argv[2]) : 200;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    QElapsedTimer clock;
    clock.start();
    report("started", residentKiB(), clock.elapsed());
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    const Ui::TForm1 &ui = form.controls();
    TScrollBar *sliders[] = {ui.ScrollBar1, ui.ScrollBar2, ui.ScrollBar3};

    // Every call below changes one position, so each runs exactly one refresh.
    const auto refresh = [&](long i) {
        TScrollBar *slider = sliders[i % 3];
        slider->setValue(slider->value() == 0 ? 255 : slider->value() - 1);
        if (i % 64 == 63)
            QCoreApplication::processEvents();
    };
    for (long i = 0; i < 2000; ++i)
        refresh(i);
    const long warm = residentKiB();
    report("window shown, 2000 refreshes", warm, clock.elapsed());

    QElapsedTimer phase;
    phase.start();
    for (long i = 0; i < refreshes; ++i)
        refresh(i);
    const qint64 refreshMs = phase.elapsed();
    const long afterRefreshes = residentKiB();
    report(qPrintable(QStringLiteral("after %1 refreshes").arg(refreshes)),
           afterRefreshes,
           clock.elapsed());

    phase.restart();
    for (long cycle = 0; cycle < rampCycles; ++cycle) {
        ramp(ui.Button2, form.Timer1(), 256); // down to black
        ramp(ui.Button3, form.Timer2(), 256); // up to white
    }
    const qint64 rampMs = phase.elapsed();
    const long afterRamps = residentKiB();
    report(qPrintable(QStringLiteral("after %1 ramp cycles").arg(rampCycles)),
           afterRamps,
           clock.elapsed());

    std::printf("refresh: %.2f us each; ramp cycle (512 ticks): %.2f ms each\n",
                refreshes > 0 ? refreshMs * 1000.0 / double(refreshes) : 0.0,
                rampCycles > 0 ? double(rampMs) / double(rampCycles) : 0.0);
    std::printf("growth after warm-up: %+ld KiB\n", afterRamps - warm);
    return 0;
}
