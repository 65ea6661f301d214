#pragma once

#include <QPalette>

class QPushButton;

namespace quillstead::AppAppearance {

// The height of a field and a push button the style draws: as tall as the cards' buttons.
inline constexpr int controlHeight = 32;

// The light palette built from the design tokens.
QPalette lightPalette();

// Whether the application's style draws the button as the primary one, filled in the accent with
// white words (faded while it cannot be pressed): the default button (the one Return presses), neither
// flat nor checked, and not drawn by a style sheet.
bool drawsAsPrimary(const QPushButton &button);

// The one start-up call of the gallery and the GUI tests, made after the QApplication exists and
// before any view is built: installStyle(), then installFonts(), whatever the desktop theme.
void install();
// Sets the Fusion style (with a drawn menu-bar overflow icon) and the light palette, and has labels
// that show symbols read by their words. Asks for no font, so the application makes them while the
// desktop's font list fills.
void installStyle();
// Registers the fonts and sets the default text face.
void installFonts();

} // namespace quillstead::AppAppearance
