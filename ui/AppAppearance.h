#pragma once

#include <QPalette>

namespace quillstead::AppAppearance {

// The light palette built from the design tokens.
QPalette lightPalette();

// The one start-up call of the application, the gallery and the GUI tests, made after the
// QApplication exists and before any view is built: registers the fonts, then sets the Fusion style
// (with a drawn menu-bar overflow icon), the light palette and the default text face, whatever the
// desktop theme.
void install();

} // namespace quillstead::AppAppearance
