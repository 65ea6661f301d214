#pragma once

// The text visible in an application's window, read off a capture of it by text recognition, for
// windows whose accessible text is too thin. Capture and recognition run on a worker of their own,
// never on the calling (GUI) thread.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillstead {

class WindowTextRecognizer
{
public:
    virtual ~WindowTextRecognizer() = default;

    // Whether a window can be captured and read here at all (a display, the recognition engine and
    // its language data). Asked before a read; nothing is ever requested from the user.
    virtual bool isAvailable() const = 0;
    // The lines of the window of process `pid` (the one titled `title` when it has several, else the
    // largest), top to bottom and left to right. Nothing when no window fits or capture or
    // recognition failed.
    virtual QCoro::Task<std::optional<QStringList>> recognizeWindow(qint64 pid, std::optional<QString> title) = 0;

    // X11 capture with Tesseract where both were built in and answer, otherwise the null one.
    static std::unique_ptr<WindowTextRecognizer> create();
};

// No capture: never available, never reads.
class NullWindowTextRecognizer final : public WindowTextRecognizer
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<std::optional<QStringList>> recognizeWindow(qint64, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
};

} // namespace quillstead
