/*
 * Holds the rule for which authorisation states allow delivery, and a centre that works directly
 * on its own public fields. None of its coroutines awaits anything, so no other work comes between
 * reading and changing those fields.
 */
#include "core/Actions/Appliers/LocalNotificationCenter.h"

namespace quillstead {

bool LocalNotificationCenter::allowsDelivery(AuthorizationStatus status)
{
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::provisional
        || status == AuthorizationStatus::ephemeral;
}

QCoro::Task<bool> InMemoryLocalNotificationCenter::requestAuthorization()
{
    // Only an undetermined status takes the answer; once denied, asking again still gives false.
    if (status == AuthorizationStatus::notDetermined)
        status = answer;
    co_return allowsDelivery(status);
}

QCoro::Task<LocalNotificationCenter::AuthorizationStatus> InMemoryLocalNotificationCenter::authorizationStatus()
{
    const AuthorizationStatus current = status;
    co_return current;
}

QCoro::Task<void> InMemoryLocalNotificationCenter::add(LocalNotificationRequest request)
{
    // Checked before the list is touched, so a failed add keeps the earlier request.
    if (addFailure)
        throw LocalNotificationError(*addFailure);
    requests.removeIf([&](const LocalNotificationRequest &r) { return r.identifier == request.identifier; });
    // A replacement moves to the end: adding a to [a, b] gives [b, a].
    requests.append(std::move(request));
    co_return;
}

QCoro::Task<QList<LocalNotificationRequest>> InMemoryLocalNotificationCenter::pendingRequests()
{
    QList<LocalNotificationRequest> current = requests;
    co_return current;
}

QCoro::Task<void> InMemoryLocalNotificationCenter::removePendingRequests(QStringList identifiers)
{
    requests.removeIf([&](const LocalNotificationRequest &r) { return identifiers.contains(r.identifier); });
    co_return;
}

} // namespace quillstead
