// The floor of the start-up benchmark: the same window with plain Qt widgets and no logic.

#include "floorwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const FloorWindow floor = buildFloorWindow();
    floor.window->show();
    const int status = QApplication::exec();
    delete floor.window;
    return status;
}
