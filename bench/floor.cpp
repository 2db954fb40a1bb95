// The floor of the start-up benchmark: the same window with plain Qt widgets and no logic.
// Usage: bench_floor [--fit-labels]

#include "floorwindow.h"

#include <QApplication>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const bool fitLabels = argc > 1 && std::strcmp(argv[1], "--fit-labels") == 0;
    const FloorWindow floor = buildFloorWindow(fitLabels);
    floor.window->show();
    const int status = QApplication::exec();
    delete floor.window;
    return status;
}
