#pragma once

namespace quillstead {

// Top-level windows mapped on the X display of $DISPLAY, which no window manager redirects (Xvfb).
// Kept apart from the benchmarks: Xlib's macros clash with Qt's names.
class MapWatch
{
public:
    MapWatch();
    ~MapWatch();
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    bool connected() const { return m_display != nullptr; }
    // Drops what was mapped so far.
    void forget();
    // Waits for the next top-level window to be mapped; false after the limit.
    bool waitForMap(int limitMs);

private:
    void *m_display = nullptr;
};

} // namespace quillstead
