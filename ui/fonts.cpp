#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#if defined(HUEVANE_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace {

#if defined(HUEVANE_HAVE_FONTCONFIG)
// The face fontconfig picks for a family name, for a generic one ("monospace") the desktop's.
// Asking Qt instead (QFontInfo) would load a whole font engine only to learn the name.
QString matchedFamily(const QString &family)
{
    const QByteArray name = family.toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    QString matched;
    FcChar8 *value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
        matched = QString::fromUtf8(reinterpret_cast<const char *>(value));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return matched;
}

#endif

// The face behind the desktop's fixed font. Its family is mostly an alias ("monospace"), which Qt
// also lists as a family of its own, so that only fontconfig can say which face it is.
QString desktopFixedFace()
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
#if defined(HUEVANE_HAVE_FONTCONFIG)
    return matchedFamily(font.family());
#else
    return QFontInfo(font).family();
#endif
}

// Qt takes a face for fixed-pitch only where fontconfig spaces it "mono". The Japanese gothic
// faces are "dual" (half-width Latin, full-width kana and kanji), and some Latin monospace faces
// declare no spacing at all; Qt counts both kinds as proportional, and so a fixed-pitch layout
// face standing in for one of them would not be fixed-pitch. Only faces that Qt itself reports
// as fixed-pitch are taken: the preferred ones first (for a Qt that counts "dual" as fixed), then
// the desktop's monospace face, and failing both the first installed one that writes Latin.
QStringList fixedPitchFaces(const QStringList &preferred)
{
    const QStringList installed = QFontDatabase::families();
    QStringList faces;
    const auto take = [&faces, &installed](const QString &family) {
        if (!faces.contains(family) && installed.contains(family, Qt::CaseInsensitive)
            && QFontDatabase::isFixedPitch(family))
            faces.append(family);
    };
    for (const QString &family : preferred)
        take(family);
    take(desktopFixedFace());
    if (faces.isEmpty()) {
        const QStringList latin = QFontDatabase::families(QFontDatabase::Latin);
        for (const QString &family : latin) {
            take(family);
            if (!faces.isEmpty())
                break;
        }
    }
    return faces;
}

} // namespace

void registerProportionalSubstitutes()
{
    static const bool registered = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                                   {QStringLiteral("IPAPGothic"),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("Sans Serif")});
        return true;
    }();
    Q_UNUSED(registered)
}

void registerFixedPitchSubstitutes()
{
    static const bool registered = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                                   fixedPitchFaces({QStringLiteral("IPAGothic"),
                                                    QStringLiteral("Noto Sans Mono CJK JP")}));
        return true;
    }();
    Q_UNUSED(registered)
}

void registerFontSubstitutes()
{
    registerProportionalSubstitutes();
    registerFixedPitchSubstitutes();
}
