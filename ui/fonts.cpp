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

// Qt takes a face for fixed-pitch only where fontconfig spaces it "mono" (or "charcell"). The
// Japanese gothic faces are "dual" (half-width Latin, full-width kana and kanji), and some Latin
// monospace faces declare no spacing at all; Qt counts both kinds as proportional, and so a
// fixed-pitch layout face standing in for one of them would not be fixed-pitch. Only faces that
// Qt itself would report as fixed-pitch are taken: the preferred ones first (for a Qt that counts
// "dual" as fixed), then the desktop's monospace face, and failing both the first installed one
// that writes Latin.
#if defined(HUEVANE_HAVE_FONTCONFIG)

// The installed faces with their spacing, one entry per family and spacing. Listing them is a
// walk over fontconfig's cache; asking Qt instead would have it load and sort its whole font list.
class InstalledFaces
{
public:
    explicit InstalledFaces(const char *language = nullptr)
    {
        FcPattern *pattern = FcPatternCreate();
        if (language)
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8 *>(language));
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
        m_faces = FcFontList(nullptr, pattern, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    ~InstalledFaces()
    {
        if (m_faces)
            FcFontSetDestroy(m_faces);
    }
    InstalledFaces(const InstalledFaces &) = delete;
    InstalledFaces &operator=(const InstalledFaces &) = delete;

    // Installed under that name, or under one of its other names.
    bool contains(const QString &family) const
    {
        for (int i = 0; m_faces && i < m_faces->nfont; ++i) {
            if (hasFamily(m_faces->fonts[i], family))
                return true;
        }
        return false;
    }

    // Installed under that name (any of its names), and every style of it spaced fixed.
    bool isFixedPitch(const QString &family) const
    {
        bool found = false;
        for (int i = 0; m_faces && i < m_faces->nfont; ++i) {
            if (!hasFamily(m_faces->fonts[i], family))
                continue;
            if (!isFixed(m_faces->fonts[i]))
                return false;
            found = true;
        }
        return found;
    }

    // The first fixed-pitch family in Qt's order (by name, case ignored), or nothing.
    QString firstFixedPitch() const
    {
        QString first;
        for (int i = 0; m_faces && i < m_faces->nfont; ++i) {
            FcChar8 *value = nullptr;
            if (FcPatternGetString(m_faces->fonts[i], FC_FAMILY, 0, &value) != FcResultMatch)
                continue;
            const QString family = QString::fromUtf8(reinterpret_cast<const char *>(value));
            if ((first.isEmpty() || family.compare(first, Qt::CaseInsensitive) < 0)
                && isFixedPitch(family))
                first = family;
        }
        return first;
    }

private:
    static bool hasFamily(FcPattern *face, const QString &family)
    {
        FcChar8 *value = nullptr;
        for (int n = 0; FcPatternGetString(face, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
            if (family.compare(QString::fromUtf8(reinterpret_cast<const char *>(value)),
                               Qt::CaseInsensitive)
                == 0)
                return true;
        }
        return false;
    }

    static bool isFixed(FcPattern *face)
    {
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(face, FC_SPACING, 0, &spacing);
        return spacing >= FC_MONO;
    }

    FcFontSet *m_faces = nullptr;
};

struct FixedPitchChoice
{
    QStringList substitutes;
    QString face; // the face Qt ends up with for the layout's face
};

FixedPitchChoice chooseFixedPitch(const QString &layoutFace, const QStringList &preferred)
{
    const InstalledFaces installed;
    QStringList faces;
    const auto take = [&faces, &installed](const QString &family) {
        if (!family.isEmpty() && !faces.contains(family, Qt::CaseInsensitive)
            && installed.isFixedPitch(family))
            faces.append(family);
    };
    for (const QString &family : preferred)
        take(family);
    take(desktopFixedFace());
    if (faces.isEmpty())
        take(InstalledFaces("en").firstFixedPitch());
    // Qt takes the layout's face where it is installed, and otherwise the first substitute.
    const bool substituted = !faces.isEmpty() && !installed.contains(layoutFace);
    return {faces, substituted ? faces.first() : layoutFace};
}

#else

struct FixedPitchChoice
{
    QStringList substitutes;
    QString face;
};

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

// Qt resolves the layout's face through the substitutes itself.
FixedPitchChoice chooseFixedPitch(const QString &layoutFace, const QStringList &preferred)
{
    return {fixedPitchFaces(preferred), layoutFace};
}

#endif

const FixedPitchChoice &fixedPitchChoice()
{
    static const FixedPitchChoice choice = [] {
        const QString layoutFace = QString::fromUtf16(layoutFixedPitchFace);
        FixedPitchChoice chosen = chooseFixedPitch(
            layoutFace, {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
        QFont::insertSubstitutions(layoutFace, chosen.substitutes);
        return chosen;
    }();
    return choice;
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

void registerFixedPitchSubstitutes() { fixedPitchChoice(); }

QString fixedPitchFace() { return fixedPitchChoice().face; }

void registerFontSubstitutes()
{
    registerProportionalSubstitutes();
    registerFixedPitchSubstitutes();
}
