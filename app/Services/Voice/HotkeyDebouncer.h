#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace quillstead {

class Clock;
class Defaults;

// One pending delayed action: a modifier-only hot key is also part of ordinary shortcuts
// (Alt+Backspace), so the owner starts a voice turn only after a brief hold and cancels the start
// when the key comes up first. Lives on the main thread, and so does the action.
class HotkeyDebouncer : public QObject
{
    Q_OBJECT
public:
    // The coordinator's delay before a hot-key press starts a turn.
    static constexpr double holdDelaySeconds = 0.45;

    explicit HotkeyDebouncer(Clock &clock, QObject *parent = nullptr);

    // Replaces any pending action; runs this one after max(delay, 0) seconds, never inside this call.
    // The action is already no longer pending when it runs. It still runs if the debouncer has gone.
    void schedule(double delaySeconds, std::function<void()> action);
    bool isPending() const { return m_pending != nullptr; }
    // Drops the pending action, if any.
    void cancel();

private:
    static QCoro::Task<void> wait(QPointer<HotkeyDebouncer> self, Clock &clock, CancellationToken token,
                                  std::chrono::milliseconds delay, std::function<void()> action);

    Clock &m_clock;
    std::unique_ptr<CancellationSource> m_pending;
};

// Whether hot-key starts wait for the debounce: "Quillstead.hud.debounceEnabled", on when absent.
// Lives on the main thread; one shared instance.
class HudDebounceSettings : public QObject
{
    Q_OBJECT
public:
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString defaultsKey;

    explicit HudDebounceSettings(Defaults &defaults, QObject *parent = nullptr);
    static HudDebounceSettings &shared();
    static HudDebounceSettings *makeDefault();

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    Defaults &m_defaults;
    bool m_enabled;
};

} // namespace quillstead
