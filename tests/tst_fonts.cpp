// The substitutes for the layout's faces as the program registers them, and the code panel's
// face when the panel is the first to need it.
#include "Unit1.h"
#include "faces.h"
#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

#include <memory>

namespace {

// The faces Qt's own font database counts as fixed-pitch, chosen as the program chooses them:
// the preferred faces, the desktop's fixed face, failing both the first one that writes Latin.
// Asked the slow way, through Qt's whole font list, which the program itself never loads for it.
QStringList fixedPitchChoiceOfQt()
{
    const QStringList installed = QFontDatabase::families();
    QStringList faces;
    const auto take = [&](const QString &family) {
        if (!faces.contains(family, Qt::CaseInsensitive)
            && installed.contains(family, Qt::CaseInsensitive)
            && QFontDatabase::isFixedPitch(family))
            faces << family.toLower();
    };
    for (const std::string_view face : Colour::substitutesOf(Colour::fixedPitchLayoutFace))
        take(QString::fromUtf8(face.data(), qsizetype(face.size())));
    const QFontInfo desktop(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (desktop.fixedPitch())
        take(desktop.family());
    const QStringList latin = QFontDatabase::families(QFontDatabase::Latin);
    for (const QString &family : latin) {
        if (!faces.isEmpty())
            break;
        take(family);
    }
    return faces;
}

} // namespace

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void fixedPitchSubstitutes();
    void codePanelResolvesFixedPitch_data();
    void codePanelResolvesFixedPitch();
};

void TestFonts::fixedPitchSubstitutes()
{
    registerProportionalSubstitutes();
    registerFixedPitchSubstitutes();

    const QStringList faces = QFont::substitutes(QStringLiteral("ＭＳ ゴシック")); // lower case
    QVERIFY(!faces.isEmpty());
    for (const QString &face : faces)
        QVERIFY2(QFontDatabase::isFixedPitch(face), qPrintable(face));

    // fontconfig, asked directly, names the face that Qt itself resolves the desktop's
    // fixed font to: never the alias, which Qt would draw in a proportional face.
    const QFontInfo desktop(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (desktop.fixedPitch())
        QVERIFY2(faces.contains(desktop.family(), Qt::CaseInsensitive),
                 qPrintable(faces.join(u',')));

    // The same faces, in the same order, as Qt's own database would give. CTest also runs this
    // with a desktop whose fixed font is proportional, where the last resort is taken.
    QStringList chosen;
    for (const QString &face : faces)
        chosen << face.toLower();
    QCOMPARE(chosen, fixedPitchChoiceOfQt());

    QFont code(QStringLiteral("ＭＳ ゴシック"));
    code.setPixelSize(13);
    const QFontInfo used(code);
    QVERIFY2(used.fixedPitch(), qPrintable(used.family()));
    QVERIFY(faces.contains(used.family(), Qt::CaseInsensitive));

    // The panel draws its caption in a font that names the resolved face directly; it must be
    // the face Qt resolves the layout's face to.
    TPanel panel;
    panel.setFont(code);
    QCOMPARE(QFontInfo(panel.drawingFont()).family(), used.family());

    QFont text(QStringLiteral("ＭＳ Ｐゴシック"));
    text.setPixelSize(12);
    QVERIFY2(!QFontInfo(text).fixedPitch(), qPrintable(QFontInfo(text).family()));
}

void TestFonts::codePanelResolvesFixedPitch_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("shown") << "show";
    QTest::newRow("window rendered, never shown") << "grab window";
    QTest::newRow("panel rendered, never shown") << "grab panel";
    QTest::newRow("measured, never shown") << "measure";
}

// The window leaves the fixed-pitch face's substitutes to the code panel, which registers them
// only when its font is first needed. Whichever way that comes, the face resolved then is the
// one Qt keeps, so it must already be fixed-pitch. Each row needs a process of its own (CTest
// runs one per row): substitutes are registered once.
void TestFonts::codePanelResolvesFixedPitch()
{
    QFETCH(QString, how);
    const QString fixed = QStringLiteral("ＭＳ ゴシック");
    if (!QFont::substitutes(fixed).isEmpty())
        QSKIP("The substitutes are registered already; run this row on its own.");

    const auto form = std::make_unique<TForm1>();
    TPanel *panel = form->controls().Panel1;
    QVERIFY2(QFont::substitutes(fixed).isEmpty(), "registered while the window was built");

    if (how == u"show") {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(!QFont::substitutes(fixed).isEmpty());
    } else if (how == u"grab window") {
        QCOMPARE(form->grab().size(), form->size());
    } else if (how == u"grab panel") {
        QCOMPARE(panel->grab().size(), panel->size());
    } else {
        const QFontMetrics metrics(panel->captionFont());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiiii")),
                 metrics.horizontalAdvance(QStringLiteral("WWWWWW")));
    }

    const QStringList faces = QFont::substitutes(fixed);
    QVERIFY(!faces.isEmpty());
    const QFontInfo used(panel->font());
    QVERIFY2(used.fixedPitch(), qPrintable(used.family()));
    QVERIFY2(faces.contains(used.family(), Qt::CaseInsensitive), qPrintable(used.family()));
    QCOMPARE(QFontInfo(panel->drawingFont()).family(), used.family());
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
