#pragma once

#include <QObject>
#include <memory>
#include <optional>

namespace quillstead {

// Seconds since the user last touched an input device.
class UserIdleSource
{
public:
    virtual ~UserIdleSource() = default;
    virtual std::optional<double> secondsSinceUserInput() = 0;
    // Whether the answer covers input to every application, not only this one.
    virtual bool isSystemWide() const = 0;

    // The X11 screen-saver extension when a display offers it; otherwise this application's own
    // input events.
    static std::unique_ptr<UserIdleSource> create();
};

// The X11 screen-saver extension's idle time (input to any application).
class X11ScreenSaverIdleSource final : public UserIdleSource
{
public:
    X11ScreenSaverIdleSource();
    ~X11ScreenSaverIdleSource() override;
    bool isOpen() const { return m_display != nullptr; }
    std::optional<double> secondsSinceUserInput() override;
    bool isSystemWide() const override { return true; }

private:
    void *m_display = nullptr;  // Display *, kept opaque so this header needs no X11
    bool m_ownsDisplay = false; // else Qt's, borrowed
    int m_opcode = -1;          // the screen-saver extension's
};

// Input seen by this application (keys, pointer, wheel, touch), timed with the shared clock.
// The fallback without X11: input to other applications is not seen.
class ApplicationInputIdleSource final : public QObject, public UserIdleSource
{
    Q_OBJECT
public:
    explicit ApplicationInputIdleSource(QObject *parent = nullptr);
    std::optional<double> secondsSinceUserInput() override;
    bool isSystemWide() const override { return false; }
    // Counts as input now (also what the event filter does).
    void noteInput();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 m_lastInputMs;
};

// No idle information at all.
class NullUserIdleSource final : public UserIdleSource
{
public:
    std::optional<double> secondsSinceUserInput() override { return std::nullopt; }
    bool isSystemWide() const override { return false; }
};

} // namespace quillstead
