#pragma once

// The application's one contact with desktop notifications: asks once per run whether notifications
// can be shown, shows a reply from outside that arrives in a thread the user is not looking at, and
// carries out iMessage reminders when the notification centre delivers them. Main thread.

#include "core/Services/Config/SharedInstance.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace quillstead {

struct ChatSession;
struct LocalNotificationRequest;
class DesktopNotificationCenter;
class DesktopNotifier;
class PermissionProbes;

class NotificationService
{
public:
    struct Environment
    {
        DesktopNotifier *notifier = nullptr;     // not owned
        PermissionProbes *permissions = nullptr; // not owned
        // Whether the user is looking at the application: it is active and one of its windows is.
        std::function<bool()> userIsLooking;
    };

    // Created lazily over the session bus's notification server.
    NotificationService();
    explicit NotificationService(Environment environment);
    virtual ~NotificationService();

    static NotificationService &shared() { return SharedInstance<NotificationService>::get(); }

    // A reply or a scheduled job's message arrived in `thread`.
    virtual void notifyExternalReply(const ChatSession &thread, const QString &senderName, const QString &body,
                                     bool isActiveThread);

    // Asks in the background the first time either of these runs in the process; later calls return at once.
    void requestAuthorizationIfNeeded();
    QCoro::Task<void> ensureAuthorized();
    bool isAuthorized() const { return m_authorized; }

    // Carries out the iMessage reminders `center` delivers, once per delivered occurrence.
    void watchReminders(DesktopNotificationCenter &center);

    // A delivered reminder of the iMessage channel: its text goes to the user's own address.
    static QCoro::Task<void> handleReminderFire(QMap<QString, QString> userInfo);

private:
    QCoro::Task<void> askForPermission(bool waitedFor);
    QCoro::Task<void> show(QString title, QString body, bool sound);
    DesktopNotifier &notifier();
    PermissionProbes &permissions();

    Environment m_environment;
    std::unique_ptr<DesktopNotifier> m_ownNotifier;
    std::unique_ptr<PermissionProbes> m_ownPermissions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_requested = false;
    bool m_authorized = false;
};

} // namespace quillstead
