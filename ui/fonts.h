// The substitutes for the layout's two Japanese faces, and the code panel's fixed-pitch face.
#pragma once

// The layout names two Japanese system faces that Linux desktops rarely have. Without these,
// fontconfig hands back a Latin proportional face for both, the fixed-pitch one included.
//
// Qt keeps the font engine it resolved for a font: a substitute registered after a font in the
// face was first measured or drawn is never seen by that font. Each must come first.

#include <QString>

// Qt fills its font database at the first use of a font, on the thread that asks: on the GUI
// thread that is the window's first exposure, where reading fontconfig's configuration and
// listing the installed faces is a third of all the start runs. Made right after the
// application object, this fills it on a thread of its own while the window is built and
// shown, and the GUI thread joins it at the first exposure of a window, right before the first
// paint. Qt's own lock makes any use of fonts before that wait for the fill, so nothing is read
// twice. Made first thing instead, the thread would contend with the loader and the platform
// plugin. Where no thread can be had, or memory is capped, the first use fills the database as
// before. It is joined at the latest when this goes, which must be before the application
// object does.
class FontDatabaseFill
{
public:
    FontDatabaseFill();
    ~FontDatabaseFill();
    FontDatabaseFill(const FontDatabaseFill &) = delete;
    FontDatabaseFill &operator=(const FontDatabaseFill &) = delete;
};

// Waits for the fill, should one run: also for calls to fontconfig itself, which Qt's lock does
// not cover. GUI thread only.
void awaitFontDatabase();

// A fixed list, cheap enough to register while the window is built.
void registerProportionalSubstitutes();

// Picks the installed faces that are fixed-pitch. Where fontconfig is there it is asked directly
// (one list of the installed faces, one match for the desktop's fixed face); elsewhere Qt's font
// database is, which loads Qt's whole font list. Either way only the first user of the
// fixed-pitch face registers it, as late as it can. The application object must exist.
void registerFixedPitchSubstitutes();

// The face the code panel's caption is drawn in, its substitutes registered first: the layout's
// fixed-pitch face where it is installed, otherwise the substitute Qt would take for it. Named
// directly, it spares Qt a search for fallbacks of a face that is not there.
QString fixedPitchFace();
