#include "app/Services/Messaging/NotificationService.h"

#include "core/Actions/Appliers/ReminderMessageSender.h"
#include "core/Chat/Model/ChatSession.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Notifications/DesktopNotificationCenter.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "platform/Permissions/PermissionProbes.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMap>
#include <QWidget>

namespace quillstead {

namespace {

bool applicationIsInFront()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow() != nullptr;
}

} // namespace

NotificationService::NotificationService()
    : NotificationService(Environment{})
{
}

NotificationService::NotificationService(Environment environment)
    : m_environment(std::move(environment))
{
    if (!m_environment.userIsLooking)
        m_environment.userIsLooking = &applicationIsInFront;
}

NotificationService::~NotificationService()
{
    *m_alive = false;
}

DesktopNotifier &NotificationService::notifier()
{
    if (m_environment.notifier)
        return *m_environment.notifier;
    if (!m_ownNotifier)
        m_ownNotifier = std::make_unique<FreedesktopNotifier>();
    return *m_ownNotifier;
}

PermissionProbes &NotificationService::permissions()
{
    if (m_environment.permissions)
        return *m_environment.permissions;
    if (!m_ownPermissions)
        m_ownPermissions = std::make_unique<LinuxPermissionProbes>();
    return *m_ownPermissions;
}

void NotificationService::requestAuthorizationIfNeeded()
{
    if (m_requested)
        return;
    detach(askForPermission(false), "NotificationService.requestAuthorization");
}

QCoro::Task<void> NotificationService::ensureAuthorized()
{
    if (m_requested)
        co_return;
    co_await askForPermission(true);
}

QCoro::Task<void> NotificationService::askForPermission(bool waitedFor)
{
    // Set before asking, so a second caller during the wait returns at once.
    m_requested = true;
    const std::shared_ptr<bool> alive = m_alive;
    PermissionProbes &probes = permissions();
    const PermissionProbes::NotificationAuthorization answer = co_await probes.notificationAuthorization();
    if (!*alive)
        co_return;
    const bool granted = answer == PermissionProbes::NotificationAuthorization::authorized
        || answer == PermissionProbes::NotificationAuthorization::provisional
        || answer == PermissionProbes::NotificationAuthorization::ephemeral;
    m_authorized = granted;
    qCInfo(Log::notifications).nospace() << (waitedFor ? "ensureAuthorized" : "requestAuthorization")
                                         << " granted=" << int(granted);
}

void NotificationService::notifyExternalReply(const ChatSession &thread, const QString &senderName, const QString &body,
                                              bool isActiveThread)
{
    if (isActiveThread)
        return;
    if (thread.notificationMutedUntil && *thread.notificationMutedUntil > Clock::shared().now())
        return;
    if (m_environment.userIsLooking())
        return;
    requestAuthorizationIfNeeded();
    const QString title = senderName + QStringLiteral(" \u00B7 ") + ChannelColor::name(thread.resolvedChannel());
    detach(show(title, body, thread.notificationSoundOn()), "NotificationService.show");
}

QCoro::Task<void> NotificationService::show(QString title, QString body, bool sound)
{
    const std::shared_ptr<bool> alive = m_alive;
    DesktopNotification notification{std::move(title), std::move(body), sound};
    DesktopNotifier &target = notifier();
    const std::optional<uint> id = co_await target.show(std::move(notification));
    if (!id && *alive)
        qCWarning(Log::notifications) << "notify add failed: no notification server showed it";
}

void NotificationService::watchReminders(DesktopNotificationCenter &center)
{
    QObject::connect(&center, &DesktopNotificationCenter::delivered, &center,
                     [](const LocalNotificationRequest &request) {
                         detach(handleReminderFire(request.userInfo), "NotificationService.handleReminderFire");
                     });
}

QCoro::Task<void> NotificationService::handleReminderFire(QMap<QString, QString> userInfo)
{
    if (userInfo.value(QStringLiteral("quillstead.kind")) != QLatin1String("reminder"))
        co_return;
    if (userInfo.value(QStringLiteral("quillstead.reminder.channel")) != QLatin1String("imessage"))
        co_return;
    const QString body = userInfo.value(QStringLiteral("quillstead.reminder.body"));
    if (body.isEmpty())
        co_return;
    ReminderMessageSender *sender = ReminderMessageSender::registered();
    if (!sender) {
        qCWarning(Log::notifications).noquote() << "imessage reminder send failed:" << ReminderMessageSender::noSender;
        co_return;
    }
    try {
        co_await sender->sendToSelf(body);
    } catch (const std::exception &error) {
        qCWarning(Log::notifications).noquote() << "imessage reminder send failed:" << QString::fromUtf8(error.what());
    }
}

} // namespace quillstead
