#pragma once

// The user-notification centre as the core reminder applier and the reminders see it: ask for
// authorisation, read it, add requests that fire once or repeat at a time of day, list and remove
// them. The Linux centre (platform/Notifications) shows each at its fire time while the application runs.

#include "core/Services/Config/SharedInstance.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <variant>

namespace quillstead {

// Every day (no weekday) or every week at hour:minute in the user's time zone.
struct RepeatingNotificationTime
{
    int hour = 0;
    int minute = 0;
    // 1 = Sunday ... 7 = Saturday.
    std::optional<int> weekday;
    bool operator==(const RepeatingNotificationTime &) const = default;
};

// A moment (to the second) that fires once, or a repeating time of day.
using LocalNotificationTrigger = std::variant<QDateTime, RepeatingNotificationTime>;

struct LocalNotificationRequest
{
    QString identifier;
    QString title;
    QString body;
    bool defaultSound = true;
    QMap<QString, QString> userInfo;
    LocalNotificationTrigger trigger;
    bool operator==(const LocalNotificationRequest &) const = default;
};

class LocalNotificationError : public std::runtime_error
{
public:
    explicit LocalNotificationError(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

class LocalNotificationCenter
{
public:
    enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

    virtual ~LocalNotificationCenter() = default;

    // Alerts and sounds; true when granted. Never fails.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    virtual QCoro::Task<AuthorizationStatus> authorizationStatus() = 0;
    // A request with the identifier of a pending one replaces it. Throws LocalNotificationError.
    virtual QCoro::Task<void> add(LocalNotificationRequest request) = 0;
    // The requests still to fire (a repeating one stays until removed).
    virtual QCoro::Task<QList<LocalNotificationRequest>> pendingRequests() = 0;
    // Unknown identifiers are ignored. Throws LocalNotificationError when the change cannot be kept.
    virtual QCoro::Task<void> removePendingRequests(QStringList identifiers) = 0;

    // Authorised, provisional or ephemeral.
    static bool allowsDelivery(AuthorizationStatus status);
    // Posted on the notification hub when the pending requests changed other than through this
    // interface (another program wrote the centre's file).
    static inline const QString pendingChangedNotification = QStringLiteral("Quillstead.localNotifications.changed");
    // What every refusal to schedule says when delivery is not allowed.
    static inline const QString disabledText
        = QStringLiteral("Notifications are disabled for Ondi. Enable them in your desktop's Notifications settings.");
    // The registered centre, or nullptr.
    static LocalNotificationCenter *registered() { return SharedInstance<LocalNotificationCenter>::find(); }
};

// Keeps added requests in memory. Authorisation is granted on request, as on Linux, unless a test
// sets what the user answers.
class InMemoryLocalNotificationCenter final : public LocalNotificationCenter
{
public:
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    // What a request for authorisation leaves behind when the status is still undetermined.
    AuthorizationStatus answer = AuthorizationStatus::authorized;
    // When set, add() fails with this description.
    std::optional<QString> addFailure;
    QList<LocalNotificationRequest> requests;

    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<void> add(LocalNotificationRequest request) override;
    QCoro::Task<QList<LocalNotificationRequest>> pendingRequests() override;
    QCoro::Task<void> removePendingRequests(QStringList identifiers) override;
};

} // namespace quillstead
