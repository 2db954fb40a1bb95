// The substitutes for the layout's two Japanese faces, and the code panel's fixed-pitch face.
#pragma once

// The layout names two Japanese system faces that Linux desktops rarely have. Without these,
// fontconfig hands back a Latin proportional face for both, the fixed-pitch one included.
//
// Qt keeps the font engine it resolved for a font: a substitute registered after a font in the
// face was first measured or drawn is never seen by that font. Each must come first.

#include <QString>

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
