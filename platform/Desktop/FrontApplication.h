#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quillstead {

// The application whose window is active. On X11 its identity is the class of the window's
// WM_CLASS (the part dictation's application tables name); the process comes from _NET_WM_PID.
struct FrontApplication
{
    quint64 window = 0;
    QString appClass;             // WM_CLASS class ("Slack", "kitty"); empty when the window has none
    QString instanceName;         // WM_CLASS instance ("slack")
    std::optional<qint64> pid;    // absent when the window does not say
    bool isOwnProcess = false;    // the window is one of ours: never a paste target
    std::optional<QString> title; // _NET_WM_NAME, else WM_NAME; kept current while the window is in front

    friend bool operator==(const FrontApplication &, const FrontApplication &) = default;
};

// Keeps the front application, read off the GUI thread and cached here for the GUI thread. Where
// there is no display, nothing is ever in front.
class FrontApplicationWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrontApplicationWatcher() override = default;

    // Starts watching; false when this desktop cannot tell (then current() stays empty).
    virtual bool start() = 0;
    // The last front application seen; nothing before the first reading or when none is active.
    std::optional<FrontApplication> current() const { return m_current; }

    // X11 where it is built, otherwise a watcher that sees nothing. Not started: start() opens the
    // display, and a watcher without one sees nothing too.
    static std::unique_ptr<FrontApplicationWatcher> create();

Q_SIGNALS:
    void changed(const std::optional<quillstead::FrontApplication> &front);

protected:
    // Main thread: keeps the reading and reports a change.
    void publish(const std::optional<FrontApplication> &front);

private:
    std::optional<FrontApplication> m_current;
};

class NullFrontApplicationWatcher final : public FrontApplicationWatcher
{
    Q_OBJECT
public:
    using FrontApplicationWatcher::FrontApplicationWatcher;
    bool start() override { return false; }
};

// For tests of what reads the front application.
class FixedFrontApplicationWatcher final : public FrontApplicationWatcher
{
    Q_OBJECT
public:
    using FrontApplicationWatcher::FrontApplicationWatcher;
    bool start() override { return true; }
    void set(const std::optional<FrontApplication> &front) { publish(front); }
};

// Watches _NET_ACTIVE_WINDOW on its own connection and thread; without a window manager (no such
// property) it follows the input focus's top-level window by focus events. The front window's title
// changes are watched too (a browser's tab, a chat's conversation).
class X11FrontApplicationWatcher final : public FrontApplicationWatcher
{
    Q_OBJECT
public:
    explicit X11FrontApplicationWatcher(QObject *parent = nullptr);
    ~X11FrontApplicationWatcher() override;
    bool start() override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace quillstead

Q_DECLARE_METATYPE(std::optional<quillstead::FrontApplication>)
