#pragma once

// The layout names two Japanese system faces that Linux desktops rarely have. Without this,
// fontconfig hands back a Latin proportional face for both, the fixed-pitch one included.
// Asks the font database which faces are fixed-pitch, so the application object must exist.
void registerFontSubstitutes();
