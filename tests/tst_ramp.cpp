#include <QTest>

class TestRamp : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestRamp)
#include "tst_ramp.moc"
