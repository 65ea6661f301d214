#pragma once

#include "core/Services/Instance/InstanceClient.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillstead {

// The account's standing in the capacity waitlist for a cloud instance: queued, or offered a seat
// that must be claimed before a deadline. Exists only while the account is queued or admitted.
struct CapacitySnapshot
{
    enum class Standing { waitlisted, admitted };

    Standing standing = Standing::waitlisted;
    std::optional<qint64> position;
    std::optional<qint64> total;
    std::optional<QDateTime> joinedAt;
    std::optional<QDateTime> admitExpiresAt;

    // From the instance's state: statuses "waitlisted" and "admitted" only.
    static std::optional<CapacitySnapshot> fromState(const InstanceClient::InstanceState &state);
    // From a provision answer: exactly "waitlisted" only; never carries a claim deadline.
    static std::optional<CapacitySnapshot> fromProvision(const InstanceClient::ProvisionResponse &provision);

    // "of <total> waiting" when both numbers are present and positive; the position is not shown.
    static std::optional<QString> totalLabel(std::optional<qint64> position, std::optional<qint64> total);
    // "under an hour" below 3600 s (a passed deadline included), else whole hours and "h".
    static std::optional<QString> claimWindowLabel(const std::optional<QDateTime> &expiresAt, const QDateTime &now);
    // The label followed by " left to claim it".
    static std::optional<QString> claimWindowHeadline(const std::optional<QDateTime> &expiresAt, const QDateTime &now);
    // ISO 8601 internet date-time with or without fractional seconds; anything else is absent.
    static std::optional<QDateTime> parseDate(const std::optional<QString> &text);

    bool operator==(const CapacitySnapshot &) const = default;
};

} // namespace quillstead
