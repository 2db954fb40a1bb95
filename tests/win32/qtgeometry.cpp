// Prints the Qt window's geometry as it stands once shown: the client area and each control's
// box in it, one "Name x y width height" line each, sorted by name. The Windows tests compare the
// Win32 window with this, control by control.
#include "Unit1.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "qtgeometry: the window was never exposed\n");
        return 1;
    }
    QApplication::processEvents();
    std::vector<std::string> lines;
    for (const QWidget *control :
         form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->objectName().isEmpty())
            continue;
        const QRect box = control->geometry();
        char line[128];
        std::snprintf(line,
                      sizeof line,
                      "%s %d %d %d %d",
                      control->objectName().toUtf8().constData(),
                      box.x(),
                      box.y(),
                      box.width(),
                      box.height());
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::printf("client %d %d\n", form.width(), form.height());
    for (const std::string &line : lines)
        std::printf("%s\n", line.c_str());
    return 0;
}
