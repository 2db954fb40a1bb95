#include <QTest>

class TestForm : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestForm)
#include "tst_form.moc"
