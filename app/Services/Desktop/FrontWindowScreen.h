#pragma once

class QScreen;

namespace quillstead {

class FrontApplicationWatcher;

// The screen the voice panel goes on: the one under the centre of the application window in front
// (another application's, as the watcher last saw it), else the screen of our own active window,
// else the primary screen. GUI thread; asks the display server only, never the other application.
QScreen *frontWindowScreen(const FrontApplicationWatcher &front);

} // namespace quillstead
