#pragma once

#include "platform/ScreenText/WindowTextRecognizer.h"

#include <QImage>

#include <memory>

namespace quillstead {

// Captures the window with XGetImage on a display connection of its own and reads it with
// Tesseract, both on one worker thread that owns the connection and the engine.
class X11WindowTextRecognizer final : public WindowTextRecognizer
{
public:
    X11WindowTextRecognizer();
    ~X11WindowTextRecognizer() override;

    // Opens the display and finds the English data; false, with a log line naming what is missing,
    // when either is (then nothing is ever read). The first isAvailable() or read starts it too.
    bool start();
    bool isAvailable() const override;
    QCoro::Task<std::optional<QStringList>> recognizeWindow(qint64 pid, std::optional<QString> title) override;

    struct Worker;

private:
    std::unique_ptr<Worker> m_worker;
    bool m_started = false;
};

} // namespace quillstead
