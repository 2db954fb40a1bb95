#pragma once

// The layout names two Japanese system faces that Linux desktops rarely have. Without this,
// fontconfig hands back a Latin proportional face for both, the fixed-pitch one included.
// Asks the font database which faces are fixed-pitch, so the application object must exist.
void registerFontSubstitutes();

// Optional, before the application object is made: reads the font configuration on a
// short-lived thread while the platform comes up, so that the window's first font query finds
// it done. registerFontSubstitutes() waits for it; the thread touches nothing but fontconfig.
void prepareFonts();
