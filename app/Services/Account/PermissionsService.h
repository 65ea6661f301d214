#pragma once

#include "app/Services/Account/GlobalKeysState.h"
#include "platform/Permissions/PermissionProbes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

namespace quillstead {

// Debounce of the accessibility check: after a first success in this process, one or two
// failed checks in a row are ignored; the third drops the status.
struct AccessibilityGrantTracker
{
    bool everTrusted = false;
    qint64 consecutiveDenials = 0;

    // Records one check; true when the result reads as granted.
    bool record(bool trusted);
    bool operator==(const AccessibilityGrantTracker &) const = default;
};

// Whether a fresh accessibility grant needs a relaunch before this process can post events.
struct AccessibilityRelaunchPolicy
{
    bool sawNotGrantedThisProcess = false;
    bool needsRelaunch = false;

    // One evaluation, first matching row wins; `canPost` and `requestPost` are only called when
    // their row is reached, and the request at most once per process (`postAccessRequested`).
    void evaluate(bool accessibilityGranted, bool &postAccessRequested, const std::function<bool()> &canPost,
                  const std::function<bool()> &requestPost);
    bool operator==(const AccessibilityRelaunchPolicy &) const = default;
};

// What to offer after typing into another application was refused.
enum class AccessibilityLostRoute { relaunch, grant };

// The application's view of the desktop permissions it needs: microphone, accessibility and
// notifications, and what this computer can provide at all. Reads the probes on every refresh;
// never relaunches anything itself, and never asks for a relaunch the probes say cannot help.
// The microphone is first read when someone asks for it: listing the inputs loads the media
// libraries and connects to the sound server, which a start that shows no permission never needs.
// Lives on the main thread; one per process, created by the coordinator.
class PermissionsService : public QObject
{
    Q_OBJECT
public:
    enum class Status { unknown, granted, denied };
    Q_ENUM(Status)

    // Refreshes once before returning (notifications arrive a moment later) and again whenever
    // the application becomes active.
    explicit PermissionsService(PermissionProbes &probes, QObject *parent = nullptr);

    Status microphone() const
    {
        readMicrophoneOnce();
        return m_microphone;
    }
    Status accessibility() const { return m_accessibility; }
    Status notifications() const { return m_notifications; }
    bool needsRelaunchForAccessibility() const { return m_needsRelaunchForAccessibility; }
    // What this computer can provide at all, read on every refresh.
    bool microphoneAvailable() const
    {
        readMicrophoneOnce();
        return m_microphoneAvailable;
    }
    bool accessibilityAvailable() const { return m_accessibilityAvailable; }
    bool typingAvailable() const { return m_typingAvailable; }
    // Whether the hot keys reach Ondi from every window: the running key source's answer, given by
    // whoever owns the source (nothing here probes the display for it).
    const GlobalKeysState &globalKeys() const { return m_globalKeys; }
    // False when no notification service is there to ask; read with the notification status.
    bool notificationsAvailable() const { return m_notificationsAvailable; }
    const AccessibilityRelaunchPolicy &relaunchPolicy() const { return m_relaunchPolicy; }
    const AccessibilityGrantTracker &grantTracker() const { return m_grantTracker; }
    bool postAccessRequestedByProbe() const { return m_postAccessRequestedByProbe; }

    void refresh();
    // Signals availabilityChanged when the state differs from the one held.
    void setGlobalKeys(const GlobalKeysState &state);
    // Asks for capture access; sets `microphone` from the answer and returns it.
    QCoro::Task<bool> requestMicrophone();
    // Asks the notification service again; sets `notifications` to granted or denied and returns it.
    QCoro::Task<bool> requestNotifications();
    // Flips the desktop's accessibility switch, then refreshes; false when the switch refused.
    bool enableAccessibility();
    AccessibilityLostRoute noteInsertionPostDenied();
    // Microphone and accessibility granted; notifications do not count.
    bool allGranted() const;

    static Status microphoneStatus(PermissionProbes::MicrophoneAuthorization authorization);
    static Status notificationStatus(PermissionProbes::NotificationAuthorization authorization);

Q_SIGNALS:
    // Sent on every assignment, changed or not.
    void microphoneChanged();
    void accessibilityChanged();
    void notificationsChanged();
    // Sent only when the flag changes, except from noteInsertionPostDenied().
    void needsRelaunchForAccessibilityChanged();
    // Sent when any of the availability readings changes.
    void availabilityChanged();

private:
    void readMicrophoneOnce() const;
    void setMicrophone(Status status);
    void setAccessibility(Status status);
    void setNeedsRelaunch(bool needs);
    QCoro::Task<void> refreshNotifications();
    void setNotifications(Status status, bool available);
    void refreshAvailability(bool typing);

    PermissionProbes &m_probes;
    // Both microphone readings are taken together, first when one is asked for.
    mutable bool m_microphoneRead = false;
    mutable Status m_microphone = Status::unknown;
    Status m_accessibility = Status::unknown;
    Status m_notifications = Status::unknown;
    bool m_needsRelaunchForAccessibility = false;
    bool m_switchedOnUnread = false;
    mutable bool m_microphoneAvailable = false;
    bool m_accessibilityAvailable = false;
    bool m_typingAvailable = false;
    bool m_notificationsAvailable = true;
    GlobalKeysState m_globalKeys;
    bool m_availabilityRead = false;
    AccessibilityRelaunchPolicy m_relaunchPolicy;
    bool m_postAccessRequestedByProbe = false;
    AccessibilityGrantTracker m_grantTracker;
};

} // namespace quillstead
