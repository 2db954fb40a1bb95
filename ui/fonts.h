#pragma once

// The layout names two Japanese system faces that Linux desktops rarely have. Without these,
// fontconfig hands back a Latin proportional face for both, the fixed-pitch one included.
//
// Qt keeps the font engine it resolved for a font: a substitute registered after a font in the
// face was first measured or drawn is never seen by that font. Each must come first.

// A fixed list, cheap enough to register while the window is built.
void registerProportionalSubstitutes();

// Asks the font database which faces are fixed-pitch, which loads Qt's whole font list, so only
// the first user of the fixed-pitch face registers it, as late as it can. The application
// object must exist.
void registerFixedPitchSubstitutes();

// Both of the above.
void registerFontSubstitutes();
