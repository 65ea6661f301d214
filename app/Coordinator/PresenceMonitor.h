#pragma once

#include <QObject>
#include <QPointer>

namespace quillstead {

class AppCoordinator;

// Watches the application's own input (mouse presses, key presses, wheel) and asks the
// coordinator to nudge the cloud instance awake. Passes every event on. Sits on the per-keystroke
// path: within a minute of a probe it only compares two numbers; otherwise it queues the nudge.
class PresenceMonitor final : public QObject
{
    Q_OBJECT
public:
    // Installs itself as an application event filter.
    explicit PresenceMonitor(AppCoordinator &coordinator, QObject *parent = nullptr);
    ~PresenceMonitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppCoordinator &m_coordinator;
    bool m_nudgeQueued = false;
};

} // namespace quillstead
