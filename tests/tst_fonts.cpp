// The substitutes for the layout's faces as the program registers them, with the font
// configuration read on the start-up thread, as the real program does before its application
// object exists.
#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

class TestFonts : public QObject
{
    Q_OBJECT

public:
    static void initMain() { prepareFonts(); }

private slots:
    void fixedPitchSubstitutes();
};

void TestFonts::fixedPitchSubstitutes()
{
    registerFontSubstitutes();

    const QStringList faces = QFont::substitutes(QStringLiteral("ＭＳ ゴシック")); // lower case
    QVERIFY(!faces.isEmpty());
    for (const QString &face : faces)
        QVERIFY2(QFontDatabase::isFixedPitch(face), qPrintable(face));

    // fontconfig, asked on the thread, names the face that Qt itself resolves the desktop's
    // fixed font to: never the alias, which Qt would draw in a proportional face.
    const QFontInfo desktop(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (desktop.fixedPitch())
        QVERIFY2(faces.contains(desktop.family(), Qt::CaseInsensitive),
                 qPrintable(faces.join(u',')));

    QFont code(QStringLiteral("ＭＳ ゴシック"));
    code.setPixelSize(13);
    const QFontInfo used(code);
    QVERIFY2(used.fixedPitch(), qPrintable(used.family()));
    QVERIFY(faces.contains(used.family(), Qt::CaseInsensitive));

    QFont text(QStringLiteral("ＭＳ Ｐゴシック"));
    text.setPixelSize(12);
    QVERIFY2(!QFontInfo(text).fixedPitch(), qPrintable(QFontInfo(text).family()));
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
