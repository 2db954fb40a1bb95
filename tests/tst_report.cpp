// The default report and the paths that lead to it: a failure in a handler, a failure while the
// window is built, and the silent kind.
#include "entry.h"
#include "failure.h"
#include "modalcatcher.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <new>
#include <stdexcept>

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void failureInHandlerIsReportedAndProgramGoesOn();
    void abortIsSilent();
    void foreignExceptionsAreReportedToo_data();
    void foreignExceptionsAreReportedToo();
    void heldKeyDoesNotDismissTheReport_data();
    void heldKeyDoesNotDismissTheReport();
    void innerHandlerLeavesTheReportToTheOuter_data();
    void innerHandlerLeavesTheReportToTheOuter();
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

void TestReport::foreignExceptionsAreReportedToo_data()
{
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("shown");

    // What has no message of its own is told in Japanese, as the toolkit's own messages are.
    QTest::newRow("a standard exception") << "runtime_error"
                                          << "disk full.";
    QTest::newRow("out of memory") << "bad_alloc"
                                   << "メモリが不足しています.";
    QTest::newRow("not an exception at all") << "int"
                                             << "予期しないエラーが発生しました.";
}

void TestReport::foreignExceptionsAreReportedToo()
{
    QFETCH(QString, thrown);
    QFETCH(QString, shown);

    ModalCatcher catcher;
    Huevane::guarded([&] {
        if (thrown == u"runtime_error")
            throw std::runtime_error("disk full");
        if (thrown == u"bad_alloc")
            throw std::bad_alloc();
        throw 42;
    });
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(catcher.reports().first().caption, QStringLiteral("Huevane"));
    QCOMPARE(catcher.reports().first().text, shown);
}

void TestReport::heldKeyDoesNotDismissTheReport_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("dismissed");

    const Qt::KeyboardModifiers none;
    QTest::newRow("Return held") << int(Qt::Key_Return) << none << true << false;
    QTest::newRow("keypad Enter held")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << false;
    QTest::newRow("Space held") << int(Qt::Key_Space) << none << true << false;
    QTest::newRow("Return pressed anew") << int(Qt::Key_Return) << none << false << true;
    QTest::newRow("Space pressed anew") << int(Qt::Key_Space) << none << false << true;
}

// Enter held on "Clipboard" goes on repeating into the report that its export opened.
void TestReport::heldKeyDoesNotDismissTheReport()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, repeat);
    QFETCH(bool, dismissed);

    ModalCatcher catcher;
    bool open = false;
    catcher.whileShown = [&] {
        QWidget *box = QApplication::activeModalWidget();
        // The box takes the focus once the platform has activated it, which may come after
        // the catcher first sees it shown.
        QTRY_VERIFY(box && QApplication::focusWidget()
                    && box->isAncestorOf(QApplication::focusWidget()));
        QWidget *focus = QApplication::focusWidget();
        // A repeat comes as a release and a press, both marked.
        for (int i = 0; i < 3; ++i) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), repeat);
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), repeat);
            QApplication::sendEvent(focus, &release);
        }
        open = box->isVisible();
    };
    Huevane::guarded([] { throw Huevane::Failure("クリップボードを開くことができません"); });
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(open, !dismissed);
}

void TestReport::innerHandlerLeavesTheReportToTheOuter_data()
{
    QTest::addColumn<bool>("passedOn");

    QTest::newRow("passed on where the inner handler ran") << true;
    QTest::newRow("never passed on") << false;
}

// A handler run inside another keeps its failure; the outer one ends where it is passed on, and
// reports it once in any case.
void TestReport::innerHandlerLeavesTheReportToTheOuter()
{
    QFETCH(bool, passedOn);

    ModalCatcher catcher;
    int reportsInside = -1;
    bool outerWentOn = false;
    Huevane::guarded([&] {
        Huevane::guarded([] { throw Huevane::Failure("内側"); });
        Huevane::guarded([] { throw Huevane::Failure("二つ目"); });
        reportsInside = int(catcher.reports().size());
        if (passedOn)
            Huevane::passOnPendingFailure();
        outerWentOn = true;
    });
    QCOMPARE(reportsInside, 0);
    QCOMPARE(outerWentOn, !passedOn);
    QCOMPARE(catcher.reports().size(), 1);
    QCOMPARE(catcher.reports().first().text, QStringLiteral("内側."));

    // Nothing is left over for the next handler.
    bool ran = false;
    Huevane::guarded([&] {
        Huevane::passOnPendingFailure();
        ran = true;
    });
    QVERIFY(ran);
    QCOMPARE(catcher.reports().size(), 1);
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
