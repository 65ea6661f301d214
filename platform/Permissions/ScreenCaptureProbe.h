#pragma once

#include <memory>

namespace quillstead {

// Whether the screen can be read for text recognition. X11 has no permission for it, so there is
// nothing to ask for: the screen is readable when a 1 × 1 grab of it gives a pixel (a Wayland session
// or no display gives none). Never prompts.
class ScreenCaptureProbe
{
public:
    virtual ~ScreenCaptureProbe() = default;
    virtual bool canCaptureScreen() = 0;
    static std::unique_ptr<ScreenCaptureProbe> create();
};

class ScreenGrabProbe final : public ScreenCaptureProbe
{
public:
    bool canCaptureScreen() override;
};

// An answer set by hand, and how often it was asked.
class InMemoryScreenCaptureProbe final : public ScreenCaptureProbe
{
public:
    bool granted = false;
    int probes = 0;

    bool canCaptureScreen() override
    {
        ++probes;
        return granted;
    }
};

} // namespace quillstead
