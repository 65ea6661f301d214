/*
 * Delays an action with a coroutine that sleeps on the injected clock, and keeps the switch that
 * says whether hot-key starts are delayed. Each scheduled action gets its own cancellation source,
 * so replacing or dropping it means cancelling that source and forgetting it. The switch is read
 * from the defaults once, at construction, and written back by its setter.
 */
#include "app/Services/Voice/HotkeyDebouncer.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <cmath>

namespace quillstead {

const QString HudDebounceSettings::defaultsKey = QStringLiteral("Quillstead.hud.debounceEnabled");

HotkeyDebouncer::HotkeyDebouncer(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void HotkeyDebouncer::schedule(double delaySeconds, std::function<void()> action)
{
    cancel();
    m_pending = std::make_unique<CancellationSource>();
    // A NaN or infinite delay counts as 0, as llround has no usable result for either; 0.45
    // becomes 450 ms.
    const double seconds = std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0) : 0.0;
    const auto delay = std::chrono::milliseconds(qint64(std::llround(seconds * 1000.0)));
    detach(wait(QPointer(this), m_clock, m_pending->token(), delay, std::move(action)), "HotkeyDebouncer.wait");
}

void HotkeyDebouncer::cancel()
{
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
}

QCoro::Task<void> HotkeyDebouncer::wait(QPointer<HotkeyDebouncer> self, Clock &clock, CancellationToken token,
                                        std::chrono::milliseconds delay, std::function<void()> action)
{
    // GCC 12 miscompiles co_await inside a condition: await as a statement.
    const bool slept = co_await clock.sleep(delay, token);
    // The token is asked again in case the cancel came after the sleep had ended.
    if (!slept || token.isCancelled())
        co_return;
    // Cleared before the action runs, so an action that schedules again keeps its new source.
    if (self)
        self->m_pending.reset();
    action();
}

HudDebounceSettings::HudDebounceSettings(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_enabled(defaults.contains(defaultsKey) ? defaults.boolean(defaultsKey).value_or(false) : true)
{
}

HudDebounceSettings &HudDebounceSettings::shared()
{
    return SharedInstance<HudDebounceSettings>::get();
}

HudDebounceSettings *HudDebounceSettings::makeDefault()
{
    return new HudDebounceSettings(Defaults::shared());
}

void HudDebounceSettings::setEnabled(bool enabled)
{
    const bool changed = m_enabled != enabled;
    m_enabled = enabled;
    // Stored even when unchanged, so a choice equal to the default is kept as a choice.
    m_defaults.set(defaultsKey, enabled);
    if (changed)
        Q_EMIT enabledChanged(enabled);
}

} // namespace quillstead
