#pragma once

namespace quillstead::SystemFontConfig {

// The desktop's font configuration (fontconfig), read by the process's first text: parsing its files
// takes several milliseconds, so a start loads it on a thread of its own while it builds its services,
// and waits for it before the first font is asked for. Qt's font database then finds it loaded.

// Starts the loading; later calls do nothing.
void startLoading();
// Returns once the loading started here has ended; at once where none was started.
void waitUntilLoaded();

} // namespace quillstead::SystemFontConfig
