#include "app/Services/Account/PermissionsService.h"

#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Async/Async.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace quillstead {

bool AccessibilityGrantTracker::record(bool trusted)
{
    if (trusted) {
        everTrusted = true;
        consecutiveDenials = 0;
        return true;
    }
    ++consecutiveDenials;
    return consecutiveDenials < 3 && everTrusted;
}

void AccessibilityRelaunchPolicy::evaluate(bool accessibilityGranted, bool &postAccessRequested,
                                           const std::function<bool()> &canPost,
                                           const std::function<bool()> &requestPost)
{
    if (!accessibilityGranted) {
        sawNotGrantedThisProcess = true;
        needsRelaunch = false;
        return;
    }
    if (!sawNotGrantedThisProcess && !needsRelaunch)
        return;
    if (canPost()) {
        needsRelaunch = false;
        return;
    }
    if (postAccessRequested) {
        needsRelaunch = true;
        return;
    }
    postAccessRequested = true;
    needsRelaunch = !requestPost();
}

PermissionsService::PermissionsService(PermissionProbes &probes, QObject *parent)
    : QObject(parent)
    , m_probes(probes)
{
    refresh();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // Later on the main thread, and only while this service exists (the timer's context).
            QTimer::singleShot(0, this, &PermissionsService::refresh);
        });
    }
}

PermissionsService::Status PermissionsService::microphoneStatus(PermissionProbes::MicrophoneAuthorization authorization)
{
    using A = PermissionProbes::MicrophoneAuthorization;
    switch (authorization) {
    case A::notDetermined:
        return Status::unknown;
    case A::restricted:
    case A::denied:
        return Status::denied;
    case A::authorized:
        return Status::granted;
    }
    return Status::unknown;
}

PermissionsService::Status
PermissionsService::notificationStatus(PermissionProbes::NotificationAuthorization authorization)
{
    using A = PermissionProbes::NotificationAuthorization;
    switch (authorization) {
    case A::notDetermined:
        return Status::unknown;
    case A::denied:
        return Status::denied;
    case A::authorized:
    case A::provisional:
    case A::ephemeral:
        return Status::granted;
    }
    return Status::unknown;
}

void PermissionsService::setMicrophone(Status status)
{
    m_microphone = status;
    Q_EMIT microphoneChanged();
}

void PermissionsService::setAccessibility(Status status)
{
    m_accessibility = status;
    Q_EMIT accessibilityChanged();
}

void PermissionsService::setNeedsRelaunch(bool needs)
{
    m_needsRelaunchForAccessibility = needs;
    Q_EMIT needsRelaunchForAccessibilityChanged();
}

void PermissionsService::refresh()
{
    setMicrophone(microphoneStatus(m_probes.microphoneAuthorization()));

    const bool trusted = m_probes.isAccessibilityEnabled();
    setAccessibility(m_grantTracker.record(trusted) ? Status::granted : Status::unknown);

    m_relaunchPolicy.evaluate(
        m_accessibility == Status::granted, m_postAccessRequestedByProbe, [this] { return m_probes.canPostEvents(); },
        [this] { return m_probes.requestPostEventAccess(); });
    if (m_relaunchPolicy.needsRelaunch != m_needsRelaunchForAccessibility)
        setNeedsRelaunch(m_relaunchPolicy.needsRelaunch);

    const auto word = [](bool flag) { return flag ? "true" : "false"; };
    qCInfo(Log::perms, "accessibility refresh: axTrusted=%s canPost=%s → %s", word(trusted),
           word(m_probes.canPostEvents()), m_accessibility == Status::granted ? "granted" : "not granted");

    detach(refreshNotifications(), "PermissionsService.refreshNotifications");
}

QCoro::Task<void> PermissionsService::refreshNotifications()
{
    QPointer<PermissionsService> self(this);
    PermissionProbes &probes = m_probes;
    const auto authorization = co_await probes.notificationAuthorization();
    if (!self)
        co_return;
    self->m_notifications = notificationStatus(authorization);
    Q_EMIT self->notificationsChanged();
}

QCoro::Task<bool> PermissionsService::requestMicrophone()
{
    QPointer<PermissionsService> self(this);
    PermissionProbes &probes = m_probes;
    const bool granted = co_await probes.requestMicrophoneAccess();
    if (self)
        self->setMicrophone(granted ? Status::granted : Status::denied);
    co_return granted;
}

AccessibilityLostRoute PermissionsService::noteInsertionPostDenied()
{
    refresh();
    const bool granted = m_accessibility == Status::granted;
    m_relaunchPolicy.needsRelaunch = granted;
    if (!granted)
        m_relaunchPolicy.sawNotGrantedThisProcess = true;
    setNeedsRelaunch(granted);
    return granted ? AccessibilityLostRoute::relaunch : AccessibilityLostRoute::grant;
}

bool PermissionsService::allGranted() const
{
    return m_microphone == Status::granted && m_accessibility == Status::granted;
}

} // namespace quillstead
