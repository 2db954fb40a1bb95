#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

// Qt takes a face for fixed-pitch only where fontconfig spaces it "mono". The Japanese gothic
// faces are "dual" (half-width Latin, full-width kana and kanji), and some Latin monospace faces
// declare no spacing at all; Qt counts both kinds as proportional, and so a fixed-pitch layout
// face standing in for one of them would not be fixed-pitch. Only faces that Qt itself reports
// as fixed-pitch are taken: the preferred ones first (for a Qt that counts "dual" as fixed), then
// the desktop's monospace face, and failing both the first installed one that writes Latin.
QStringList fixedPitchFaces(const QStringList &preferred)
{
    QStringList faces;
    const auto take = [&faces](const QString &family) {
        if (!faces.contains(family) && QFontDatabase::hasFamily(family)
            && QFontDatabase::isFixedPitch(family))
            faces.append(family);
    };
    for (const QString &family : preferred)
        take(family);
    take(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
    if (faces.isEmpty()) {
        const QStringList installed = QFontDatabase::families(QFontDatabase::Latin);
        for (const QString &family : installed) {
            take(family);
            if (!faces.isEmpty())
                break;
        }
    }
    return faces;
}

} // namespace

void registerFontSubstitutes()
{
    static const bool registered = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                                   {QStringLiteral("IPAPGothic"),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("Sans Serif")});
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                                   fixedPitchFaces({QStringLiteral("IPAGothic"),
                                                    QStringLiteral("Noto Sans Mono CJK JP")}));
        return true;
    }();
    Q_UNUSED(registered)
}
