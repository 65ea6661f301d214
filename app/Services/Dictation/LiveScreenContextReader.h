#pragma once

#include "app/Services/Dictation/ScreenContextReader.h"

namespace quillstead {

class Accessibility;
class Clock;
class FrontApplicationWatcher;
class WindowTextRecognizer;

// Reads the front window through the accessibility walk and, when that yields fewer than 200 useful
// characters, through text recognition of a capture; both on their workers, never the GUI thread.
// A focused password field, a password store or our own window are never read.
class LiveScreenContextReader final : public ScreenContextReader
{
public:
    // Each collaborator outlives the reader and every read it starts.
    LiveScreenContextReader(Accessibility &accessibility, WindowTextRecognizer &recognizer,
                            const FrontApplicationWatcher &front, Clock &clock);

    std::shared_ptr<ScreenContextHandle> start(bool enabled) override;

private:
    Accessibility &m_accessibility;
    WindowTextRecognizer &m_recognizer;
    const FrontApplicationWatcher &m_front;
    Clock &m_clock;
};

} // namespace quillstead
