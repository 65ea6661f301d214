#pragma once

// The user-notification centre as the core reminder applier sees it: ask for authorisation, read it,
// and add a request that fires once at a time of day. A Linux implementation that shows requests at
// their fire time through the desktop's notification service belongs with the reminders work.

#include "core/Services/Config/SharedInstance.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quillstead {

struct LocalNotificationRequest
{
    QString identifier;
    QString title;
    QString body;
    bool defaultSound = true;
    QMap<QString, QString> userInfo;
    // Year to second in the user's time zone; fires once.
    QDateTime fireAt;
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
    // Throws LocalNotificationError.
    virtual QCoro::Task<void> add(LocalNotificationRequest request) = 0;

    // Authorised, provisional or ephemeral.
    static bool allowsDelivery(AuthorizationStatus status);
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
};

} // namespace quillstead
