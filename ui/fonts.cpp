// Which installed faces stand in for the layout's two, registered with Qt as substitutes.
#include "fonts.h"

#include "faces.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <system_error>
#include <thread>

#include <sys/resource.h>

#if defined(HUEVANE_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Only the GUI thread starts and joins it.
std::thread g_fill;

// A thread takes its stack and a heap of its own, 64 MiB of address space between them, before
// it does anything. In a process whose memory is capped that can leave too little for the
// rest, and fontconfig, which does not survive an allocation that fails, would then be the one
// to run out, where without the thread the start ends in one line.
// The first exposure of any window is where its first paint, and the first use of fonts,
// follow: the GUI thread joins the fill there, which also makes the order plain to a thread
// checker that cannot see into Qt's lock.
class FirstExposure : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            awaitFontDatabase();
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }
};

bool memoryCapped()
{
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit = {};
        if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
            return true;
    }
    return false;
}

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The core's chain for a layout face, in Qt's strings.
QStringList substitutesOf(std::string_view layoutFace)
{
    QStringList faces;
    for (const std::string_view face : Colour::substitutesOf(layoutFace))
        faces << fromView(face);
    return faces;
}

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
// that writes Latin. The preferred ones are the core's chain for the layout's face.
#if defined(HUEVANE_HAVE_FONTCONFIG)

// What fontconfig lists for a pattern: the family names and the spacing of each installed face
// that matches it, one entry per distinct pair. Asked about one face by name, this is a walk
// over fontconfig's cache; asking Qt instead would have it load its whole font list.
class FaceList
{
public:
    FaceList(const char *object, const QByteArray &value, int spacing = -1)
    {
        FcPattern *pattern = FcPatternCreate();
        FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8 *>(value.constData()));
        if (spacing >= 0)
            FcPatternAddInteger(pattern, FC_SPACING, spacing);
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
        m_faces = FcFontList(nullptr, pattern, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    ~FaceList()
    {
        if (m_faces)
            FcFontSetDestroy(m_faces);
    }
    FaceList(const FaceList &) = delete;
    FaceList &operator=(const FaceList &) = delete;

    int size() const { return m_faces ? m_faces->nfont : 0; }

    // Every face listed is spaced fixed, as Qt requires of a fixed-pitch family.
    bool allFixed() const
    {
        for (int i = 0; i < size(); ++i) {
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(m_faces->fonts[i], FC_SPACING, 0, &spacing);
            if (spacing < FC_MONO)
                return false;
        }
        return true;
    }

    // The first family name in Qt's order (by name, case ignored), or nothing.
    QString firstFamily() const
    {
        QString first;
        for (int i = 0; i < size(); ++i) {
            FcChar8 *value = nullptr;
            if (FcPatternGetString(m_faces->fonts[i], FC_FAMILY, 0, &value) != FcResultMatch)
                continue;
            const QString family = QString::fromUtf8(reinterpret_cast<const char *>(value));
            if (first.isEmpty() || family.compare(first, Qt::CaseInsensitive) < 0)
                first = family;
        }
        return first;
    }

private:
    FcFontSet *m_faces = nullptr;
};

// Installed under that name (or under one of its other names).
bool isInstalled(const QString &family) { return FaceList(FC_FAMILY, family.toUtf8()).size() > 0; }

// Installed, and every style of it spaced fixed.
bool isFixedPitch(const QString &family)
{
    const FaceList faces(FC_FAMILY, family.toUtf8());
    return faces.size() > 0 && faces.allFixed();
}

struct FixedPitchChoice
{
    QStringList substitutes;
    QString face; // the face Qt ends up with for the layout's face
};

FixedPitchChoice chooseFixedPitch(const QString &layoutFace, const QStringList &preferred)
{
    QStringList faces;
    const auto take = [&faces](const QString &family) {
        if (!family.isEmpty() && !faces.contains(family, Qt::CaseInsensitive)
            && isFixedPitch(family))
            faces.append(family);
    };
    for (const QString &family : preferred)
        take(family);
    take(desktopFixedFace());
    if (faces.isEmpty())
        take(FaceList(FC_LANG, QByteArrayLiteral("en"), FC_MONO).firstFamily());
    // Qt takes the layout's face where it is installed, and otherwise the first substitute.
    const bool substituted = !faces.isEmpty() && !isInstalled(layoutFace);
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
        awaitFontDatabase();
        const QString layoutFace = fromView(Colour::fixedPitchLayoutFace);
        FixedPitchChoice chosen
            = chooseFixedPitch(layoutFace, substitutesOf(Colour::fixedPitchLayoutFace));
        QFont::insertSubstitutions(layoutFace, chosen.substitutes);
        return chosen;
    }();
    return choice;
}

} // namespace

void registerProportionalSubstitutes()
{
    static const bool registered = [] {
        // Qt takes the first installed one itself; fontconfig's own default comes last.
        QFont::insertSubstitutions(fromView(Colour::proportionalLayoutFace),
                                   substitutesOf(Colour::proportionalLayoutFace)
                                       << QStringLiteral("Sans Serif"));
        return true;
    }();
    Q_UNUSED(registered)
}

void registerFixedPitchSubstitutes() { fixedPitchChoice(); }

QString fixedPitchFace() { return fixedPitchChoice().face; }

FontDatabaseFill::FontDatabaseFill()
{
    if (g_fill.joinable() || memoryCapped())
        return;
    try {
        // Any question that needs the whole database fills it, under Qt's lock.
        g_fill = std::thread([] { QFontDatabase::families(); });
    } catch (const std::system_error &) {
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new FirstExposure(application));
}

FontDatabaseFill::~FontDatabaseFill() { awaitFontDatabase(); }

void awaitFontDatabase()
{
    if (g_fill.joinable())
        g_fill.join();
}
