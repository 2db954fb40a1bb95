// The default report and the paths that lead to it: a failure in a handler, a failure while the
// window is built, and the silent kind.
#include "entry.h"
#include "failure.h"
#include "modalcatcher.h"
#include "report.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

#include <stdexcept>

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void fullStop_data();
    void fullStop();
    void failureInHandlerIsReportedAndProgramGoesOn();
    void abortIsSilent();
    void foreignExceptionsAreReportedToo();
    void failedStartShowsOneReportAndNoWindow();
    void exceptionEscapingAnEventIsCaughtByTheApplication();
};

namespace {

class ThrowingObject : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw Huevane::Failure("Escaped");
        return QObject::event(event);
    }
};

} // namespace

void TestReport::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Cannot open" << "Cannot open.";
    QTest::newRow("digit") << "Error 5" << "Error 5.";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("exclamation") << "Stop!" << "Stop!";
    QTest::newRow("parenthesis") << "Failed (disk)" << "Failed (disk)";
    QTest::newRow("space") << "Trailing " << "Trailing ";
    QTest::newRow("control character") << "Line\n" << "Line\n";
    QTest::newRow("slash is above the full stop") << "a/" << "a/.";
    QTest::newRow("Japanese") << "クリップボードを開くことができません"
                              << "クリップボードを開くことができません.";
    QTest::newRow("Japanese full stop") << "完了。" << "完了。.";
    QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x8E\xA8")
                                     << QString::fromUtf8("\xF0\x9F\x8E\xA8.");
    QTest::newRow("empty") << "" << "";
}

void TestReport::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Huevane::reportText(message), shown);
}

void TestReport::failureInHandlerIsReportedAndProgramGoesOn()
{
    ModalCatcher catcher;
    bool ranOn = false;
    Huevane::guarded([] { throw Huevane::Failure("タイマーを取得できません"); });
    Huevane::guarded([&] { ranOn = true; });

    QCOMPARE(catcher.reports().size(), 1);
    const auto &report = catcher.reports().first();
    QCOMPARE(report.caption, QStringLiteral("Huevane"));
    QCOMPARE(report.text, QStringLiteral("タイマーを取得できません."));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.buttons, 1);
    QVERIFY(report.applicationModal);
    QVERIFY(ranOn);
}

void TestReport::abortIsSilent()
{
    ModalCatcher catcher;
    Huevane::guarded([] { throw Huevane::Abort(); });
    QTest::qWait(50);
    QVERIFY(catcher.reports().isEmpty());
}

void TestReport::foreignExceptionsAreReportedToo()
{
    ModalCatcher catcher;
    Huevane::guarded([] { throw std::runtime_error("disk full"); });
    Huevane::guarded([] { throw 42; });
    QCOMPARE(catcher.reports().size(), 2);
    QCOMPARE(catcher.reports().at(0).text, QStringLiteral("disk full."));
    QVERIFY(!catcher.reports().at(1).text.isEmpty());
}

void TestReport::failedStartShowsOneReportAndNoWindow()
{
    ModalCatcher catcher;
    bool windowShown = false;
    const int status = Huevane::runMainWindow([&]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<QWidget>();
        windowShown = window->isVisible();
        throw Huevane::Failure("Cannot build the window");
    });

    QVERIFY(status != 0);
    QVERIFY(!windowShown);
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(catcher.reports().first().caption, QStringLiteral("Huevane"));
    QCOMPARE(catcher.reports().first().text, QStringLiteral("Cannot build the window."));
    const auto topLevels = QApplication::topLevelWidgets();
    for (const QWidget *widget : topLevels)
        QVERIFY2(!widget->isVisible() || qobject_cast<const QMessageBox *>(widget),
                 "no window may be left on the screen");
}

void TestReport::exceptionEscapingAnEventIsCaughtByTheApplication()
{
    ModalCatcher catcher;
    ThrowingObject object;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&object, &event);
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(catcher.reports().first().text, QStringLiteral("Escaped."));
}

// The program's own application object, so that its event-delivery net is the one tested.
int main(int argc, char **argv)
{
    Huevane::Application application(argc, argv);
    TestReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_report.moc"
