#include "app/Services/Updates/UpdateService.h"

#include "app/Services/Updates/ClientUpdateGate.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QGuiApplication>
#include <QWindow>
#include <chrono>

namespace quillstead {

namespace {

std::chrono::milliseconds secondsToMs(double seconds)
{
    return std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0));
}

void raiseVisibleWindows()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            window->raise();
            window->requestActivate();
        }
    }
}

} // namespace

UpdateService::UpdateService(UpdateDriver &driver, SleepWakeMonitor &wakeMonitor, QObject *parent)
    : QObject(parent)
    , m_driver(driver)
    , m_bringToFront(raiseVisibleWindows)
{
    m_driver.setDelegate(this);
    m_driver.setAutomaticallyChecksForUpdates(true);
    m_driver.setAutomaticallyDownloadsUpdates(true);
    m_driver.setUpdateCheckInterval(std::chrono::seconds(static_cast<qint64>(AutoUpdatePolicy::checkIntervalSeconds)));
    m_driver.start();

    connect(&wakeMonitor, &SleepWakeMonitor::didWake, this, &UpdateService::checkInBackgroundUnlessPending);
    m_checkTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_checkTimer, &QTimer::timeout, this, &UpdateService::checkInBackgroundUnlessPending);
    m_checkTimer.start(secondsToMs(AutoUpdatePolicy::checkIntervalSeconds));
}

UpdateService &UpdateService::shared()
{
    return SharedInstance<UpdateService>::get();
}

UpdateService *UpdateService::makeDefault()
{
    auto *driver = new FeedUpdateDriver(FeedUpdateDriver::configuredFeedUrl(), AppVersion::buildNumber());
    auto *wake = new LogindSleepWakeMonitor;
    return new UpdateService(*driver, *wake);
}

AutoUpdateActivity UpdateService::busyActivity()
{
    AutoUpdateActivity activity;
    activity.voiceOrApprovalBusy = true;
    return activity;
}

void UpdateService::checkForUpdates()
{
    m_driver.checkForUpdates();
}

void UpdateService::checkInBackgroundUnlessPending()
{
    if (m_pendingInstall)
        return;
    m_driver.checkForUpdatesInBackground();
}

bool UpdateService::willInstallUpdateOnQuit(std::function<void()> installNow)
{
    m_pendingInstall = std::move(installNow);
    startIdleTimer();
    QTimer::singleShot(0, this, &UpdateService::tryInstall);
    return true;
}

void UpdateService::willHandleShowingUpdate(bool handleShowingUpdate, bool userInitiated)
{
    if (handleShowingUpdate && !userInitiated && m_bringToFront)
        m_bringToFront();
}

void UpdateService::startIdleTimer()
{
    if (m_idleTimer)
        return;
    m_idleTimer = new QTimer(this);
    connect(m_idleTimer, &QTimer::timeout, this, &UpdateService::tryInstall);
    m_idleTimer->start(secondsToMs(AutoUpdatePolicy::idleRecheckSeconds));
}

void UpdateService::tryInstall()
{
    if (!m_pendingInstall) {
        if (m_idleTimer) {
            m_idleTimer->stop();
            m_idleTimer->deleteLater();
            m_idleTimer = nullptr;
        }
        return;
    }
    const AutoUpdateActivity activity = m_activityProvider ? m_activityProvider() : busyActivity();
    const bool required = ClientUpdateGate::shared().required();
    if (!AutoUpdatePolicy::canInstallNow(activity, required)) {
        qCInfo(Log::updates,
               "tryInstall: held back — busy=%d turns=%lld operations=%lld frontmost=%d idle=%.0fs required=%d",
               activity.voiceOrApprovalBusy, static_cast<long long>(activity.agentTurnsInFlight),
               static_cast<long long>(activity.operationsInFlight), activity.appIsFrontmost,
               activity.secondsSinceUserInput, required);
        return;
    }
    qCInfo(Log::updates, "tryInstall: installing the waiting update");
    m_pendingInstall();
}

} // namespace quillstead
