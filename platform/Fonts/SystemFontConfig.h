#pragma once

namespace quillstead::SystemFontConfig {

// The desktop's font configuration (fontconfig), read by the process's first text: parsing its files
// takes several milliseconds, so a start loads it on a thread of its own while it builds its services,
// and waits for it before the first font is asked for. Qt's font database then finds it loaded.

// Starts the loading; later calls do nothing.
void startLoading();
// Once the application object exists: the loading thread goes on to fill Qt's font database (the
// list of the desktop's fonts, another millisecond) while the start does other work. Nothing where no
// loading was started or the wait below came first. The application object's end waits for it.
void fillQtFontDatabase();
// Returns once the loading started here, and the filling if it was asked for first, have ended; at
// once where none was started.
void waitUntilLoaded();

} // namespace quillstead::SystemFontConfig
