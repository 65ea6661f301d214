/*
 * Runs the probe on a repeating timer and signals only when its answer differs from the last one,
 * which counts as available until a probe says otherwise.
 */
#include "app/MenuBar/TrayPresence.h"

#include <utility>

namespace quillstead {

TrayPresence::TrayPresence(std::function<bool()> probe, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , m_probe(std::move(probe))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &TrayPresence::check);
    m_timer.start();
}

void TrayPresence::check()
{
    const bool available = m_probe();
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availabilityChanged(available);
}

} // namespace quillstead
