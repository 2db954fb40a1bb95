// Looks an icon up by name in the hicolor theme the way a desktop's dock or menu does, in the
// icons directories of XDG_DATA_HOME and XDG_DATA_DIRS, and prints the sizes that it finds, one
// "WxH" a line. Exits 1 when no icon of that name is found.
// Usage: iconlookup NAME
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: iconlookup NAME\n", stderr);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    // Desktop platform themes search the icon directories of the XDG data directories; the
    // offscreen platform, which needs no display, searches none, so they are set as those do.
    QIcon::setThemeSearchPaths(QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                         QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory));
    QIcon::setThemeName(QStringLiteral("hicolor"));
    if (!QIcon::hasThemeIcon(name)) {
        std::fprintf(stderr,
                     "iconlookup: no icon named %s in %s\n",
                     argv[1],
                     qPrintable(QIcon::themeSearchPaths().join(QLatin1Char(':'))));
        return 1;
    }
    for (const QSize &size : QIcon::fromTheme(name).availableSizes())
        std::printf("%dx%d\n", size.width(), size.height());
    return 0;
}
