#include <QTest>

class TestPalette : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
