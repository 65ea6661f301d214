/*
 * Reads what the platform allows through PermissionProbes and keeps the answers for listeners.
 * refresh() is the centre: it runs at construction, after the application becomes active, and
 * inside enableAccessibility() and noteInsertionPostDenied(). It settles accessibility first,
 * since the relaunch decision rests on it, then updates the availability and starts the
 * notification reading, a coroutine that may finish later. The microphone probes are left alone
 * until readMicrophoneOnce() has run.
 */
#include "app/Services/Account/PermissionsService.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace quillstead {

// After a trusted reading, the next two denials in a row still count as granted and the third does
// not: true, false, false, false gives true, true, true, false. With no trusted reading before it,
// a denial counts at once.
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
    // Granted since the first look and no relaunch pending: neither callback is run, so the person
    // is not asked for posting access.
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
    // The flag belongs to the caller and is set before asking. A later evaluation that still
    // cannot post therefore takes the branch above and calls for a relaunch instead of asking
    // again. A request that returns true only puts the relaunch off until then.
    postAccessRequested = true;
    needsRelaunch = !requestPost();
}

PermissionsService::PermissionsService(PermissionProbes &probes, QObject *parent)
    : QObject(parent)
    , m_probes(probes)
{
    refresh();
    // With a plain QCoreApplication the cast gives null, and nothing refreshes on activation.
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

PermissionsService::Status PermissionsService::notificationStatus(
    PermissionProbes::NotificationAuthorization authorization)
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

void PermissionsService::readMicrophoneOnce() const
{
    // The flag is set before probing, so a second call returns at once. From here on refresh() and
    // refreshAvailability() ask the microphone probes too.
    if (std::exchange(m_microphoneRead, true))
        return;
    // Nothing is signalled: no reader can have seen the readings before this first one.
    m_microphone = microphoneStatus(m_probes.microphoneAuthorization());
    m_microphoneAvailable = m_probes.hasAudioInput();
}

// Signals even when the status stays the same, as the two setters below do; refresh() compares
// first only for the relaunch flag.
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
    if (m_microphoneRead)
        setMicrophone(microphoneStatus(m_probes.microphoneAuthorization()));

    const bool trusted = m_probes.isAccessibilityEnabled();
    // A missing grant is kept as unknown, not as denied.
    setAccessibility(m_grantTracker.record(trusted) ? Status::granted : Status::unknown);

    if (m_probes.relaunchCanEnablePosting()) {
        m_relaunchPolicy.evaluate(
            m_accessibility == Status::granted, m_postAccessRequestedByProbe,
            [this] { return m_probes.canPostEvents(); }, [this] { return m_probes.requestPostEventAccess(); });
    } else {
        // Posting is there for the whole session or not at all: a relaunch would only loop.
        if (m_accessibility != Status::granted)
            m_relaunchPolicy.sawNotGrantedThisProcess = true;
        m_relaunchPolicy.needsRelaunch = false;
    }
    // Switched on here while this process was out of the tree: only a restart brings its windows in.
    const bool unread = m_switchedOnUnread && m_accessibility == Status::granted && !m_probes.ownWindowsReadable();
    // Either reason is enough for a relaunch, so the flag falls only when both are gone.
    if ((m_relaunchPolicy.needsRelaunch || unread) != m_needsRelaunchForAccessibility)
        setNeedsRelaunch(m_relaunchPolicy.needsRelaunch || unread);

    // Read after the policy has run, as that may just have asked for posting access.
    const bool canPost = m_probes.canPostEvents();
    const auto word = [](bool flag) { return flag ? "true" : "false"; };
    qCInfo(Log::perms, "accessibility refresh: axTrusted=%s canPost=%s → %s", word(trusted), word(canPost),
           m_accessibility == Status::granted ? "granted" : "not granted");

    refreshAvailability(canPost);
    detach(refreshNotifications(), "PermissionsService.refreshNotifications");
}

void PermissionsService::refreshAvailability(bool typing)
{
    // Before the first microphone reading the stored value is carried over, so the audio probe is
    // not touched.
    const bool microphone = m_microphoneRead ? m_probes.hasAudioInput() : m_microphoneAvailable;
    const bool accessibility = m_probes.hasAccessibilityBus();
    // m_availabilityRead makes the first call signal even when the readings equal the starting
    // values.
    if (microphone == m_microphoneAvailable && accessibility == m_accessibilityAvailable && typing == m_typingAvailable
        && m_availabilityRead)
        return;
    m_availabilityRead = true;
    m_microphoneAvailable = microphone;
    m_accessibilityAvailable = accessibility;
    m_typingAvailable = typing;
    Q_EMIT availabilityChanged();
}

void PermissionsService::setGlobalKeys(const GlobalKeysState &state)
{
    // The exchange gives back the old state for the comparison while the new one is already
    // stored, so listeners read the new one.
    if (std::exchange(m_globalKeys, state) == state)
        return;
    qCInfo(Log::perms, "setGlobalKeys: %s", qUtf8Printable(GlobalKeysRules::reportLine(state)));
    Q_EMIT availabilityChanged();
}

QCoro::Task<void> PermissionsService::refreshNotifications()
{
    // The service can be destroyed while a probe is awaited. The probes are therefore used through
    // a local reference and not through this, and they must outlive the coroutine; self turns null
    // when the service is gone.
    QPointer<PermissionsService> self(this);
    PermissionProbes &probes = m_probes;
    const Status status = notificationStatus(co_await probes.notificationAuthorization());
    // A granted status is taken to mean that a service is there, so the probe is asked only
    // without one.
    bool available = true;
    if (status != Status::granted)
        available = co_await probes.hasNotificationService();
    if (self)
        self->setNotifications(status, available);
}

void PermissionsService::setNotifications(Status status, bool available)
{
    // Stored before either signal, so a listener to availabilityChanged already reads the new
    // status.
    m_notifications = status;
    if (available != m_notificationsAvailable) {
        m_notificationsAvailable = available;
        Q_EMIT availabilityChanged();
    }
    Q_EMIT notificationsChanged();
}

QCoro::Task<bool> PermissionsService::requestMicrophone()
{
    // The answer stands over the first reading, not under it.
    readMicrophoneOnce();
    QPointer<PermissionsService> self(this);
    PermissionProbes &probes = m_probes;
    const bool granted = co_await probes.requestMicrophoneAccess();
    if (self)
        self->setMicrophone(granted ? Status::granted : Status::denied);
    co_return granted;
}

// Makes no separate access request: it reads the authorization again and keeps anything short of
// granted as denied, where refreshNotifications() keeps an undetermined one as unknown.
QCoro::Task<bool> PermissionsService::requestNotifications()
{
    QPointer<PermissionsService> self(this);
    PermissionProbes &probes = m_probes;
    const bool granted = notificationStatus(co_await probes.notificationAuthorization()) == Status::granted;
    bool available = true;
    if (!granted)
        available = co_await probes.hasNotificationService();
    if (self)
        self->setNotifications(granted ? Status::granted : Status::denied, available);
    co_return granted;
}

bool PermissionsService::enableAccessibility()
{
    const bool switched = m_probes.enableAccessibility();
    qCInfo(Log::perms, "enableAccessibility: switch %s", switched ? "accepted" : "refused");
    // Must be set before refresh(), which turns it into a relaunch once accessibility is granted.
    // refresh() tests the windows again each time, so the flag has no effect once they are
    // readable.
    if (switched && !m_probes.ownWindowsReadable())
        m_switchedOnUnread = true;
    refresh();
    return switched;
}

AccessibilityLostRoute PermissionsService::noteInsertionPostDenied()
{
    refresh();
    const bool granted = m_accessibility == Status::granted;
    // Only a platform where a restart picks up the grant is offered one.
    const bool relaunch = granted && m_probes.relaunchCanEnablePosting();
    // Kept in the policy as well: while it is set, evaluate() goes on to test posting even where
    // the grant was there from the start, and can clear it once posting works.
    m_relaunchPolicy.needsRelaunch = relaunch;
    if (!granted)
        m_relaunchPolicy.sawNotGrantedThisProcess = true;
    setNeedsRelaunch(relaunch);
    return relaunch ? AccessibilityLostRoute::relaunch : AccessibilityLostRoute::grant;
}

bool PermissionsService::allGranted() const
{
    // Notifications are left out, so refusing them does not make this false.
    return microphone() == Status::granted && m_accessibility == Status::granted;
}

} // namespace quillstead
