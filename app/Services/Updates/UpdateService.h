#pragma once

#include "core/Services/Http/ClientUpdate.h"
#include "platform/Desktop/SleepWakeMonitor.h"
#include "platform/Updates/UpdateDriver.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace quillstead {

// Drives the update mechanism: checks on its own schedule, every hour and after every wake, and
// holds a downloaded update back until the user is idle (or, when the backend demands the
// update, until no voice turn or approval runs). Lives on the main thread; one shared instance.
class UpdateService : public QObject, public UpdateDriverDelegate
{
    Q_OBJECT
public:
    using ActivityProvider = std::function<AutoUpdateActivity()>;

    // Configures and starts the driver, listens for wake-ups and starts the hourly check.
    UpdateService(UpdateDriver &driver, SleepWakeMonitor &wakeMonitor, QObject *parent = nullptr);

    // Created on first use with the feed driver and logind's wake-ups.
    static UpdateService &shared();
    // With the release-feed driver and the logind wake monitor, both kept for the life of the process.
    static UpdateService *makeDefault();

    // What the application is doing now; until one is installed the service assumes busy.
    void setActivityProvider(ActivityProvider provider) { m_activityProvider = std::move(provider); }
    // How the application is brought to the front when the driver shows an update on its own.
    void setBringToFront(std::function<void()> bringToFront) { m_bringToFront = std::move(bringToFront); }

    UpdateDriver &controller() { return m_driver; }
    bool hasPendingInstall() const { return static_cast<bool>(m_pendingInstall); }
    bool idleTimerActive() const { return m_idleTimer && m_idleTimer->isActive(); }
    const QTimer &checkTimer() const { return m_checkTimer; }

    // Installs the waiting update when the activity allows it; stops the idle timer when none waits.
    void tryInstall();
    // A check the user asked for (menu, "Update now").
    void checkForUpdates();
    // A quiet check, skipped while an update waits (wake-ups and the hourly timer).
    void checkInBackgroundUnlessPending();

    // UpdateDriverDelegate
    bool willInstallUpdateOnQuit(std::function<void()> installNow) override;
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    void willHandleShowingUpdate(bool handleShowingUpdate, bool userInitiated) override;

    // The activity assumed without a provider: busy, nothing else.
    static AutoUpdateActivity busyActivity();

private:
    void startIdleTimer();

    UpdateDriver &m_driver;
    std::function<void()> m_pendingInstall;
    QTimer *m_idleTimer = nullptr; // parent: this
    QTimer m_checkTimer;
    ActivityProvider m_activityProvider;
    std::function<void()> m_bringToFront;
};

} // namespace quillstead
