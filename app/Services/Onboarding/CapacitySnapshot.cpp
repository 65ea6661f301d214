/*
 * Turns the waitlist fields of two kinds of server answer into one value, and formats its numbers
 * and deadline as short labels. Both factories yield nothing for a status they do not accept.
 * Their dates go through parseDate(), so a malformed date leaves one field empty and does not
 * discard the rest. The label functions take the current time as an argument and read no clock
 * themselves.
 */
#include "app/Services/Onboarding/CapacitySnapshot.h"

#include <QRegularExpression>

namespace quillstead {

std::optional<QDateTime> CapacitySnapshot::parseDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Qt's ISO parser accepts dates without a time and offsets without a colon: check the form first.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(*text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // The form only counts digits: 2025-02-30T10:00:00Z matches it and is turned away here,
    // because there is no such day.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

std::optional<CapacitySnapshot> CapacitySnapshot::fromState(const InstanceClient::InstanceState &state)
{
    CapacitySnapshot snapshot;
    switch (state.status.value()) {
    case InstanceClient::InstanceStatus::waitlisted:
        snapshot.standing = Standing::waitlisted;
        break;
    case InstanceClient::InstanceStatus::admitted:
        snapshot.standing = Standing::admitted;
        break;
    default:
        return std::nullopt;
    }
    snapshot.position = state.waitlistPosition;
    snapshot.total = state.waitlistTotal;
    snapshot.joinedAt = parseDate(state.waitlistJoinedAt);
    snapshot.admitExpiresAt = parseDate(state.admitExpiresAt);
    return snapshot;
}

std::optional<CapacitySnapshot> CapacitySnapshot::fromProvision(const InstanceClient::ProvisionResponse &provision)
{
    if (provision.status != QLatin1String("waitlisted"))
        return std::nullopt;
    // The standing keeps its default, waitlisted, which is the one status let through above.
    CapacitySnapshot snapshot;
    snapshot.position = provision.waitlistPosition;
    snapshot.total = provision.waitlistTotal;
    snapshot.joinedAt = parseDate(provision.waitlistJoinedAt);
    return snapshot;
}

std::optional<QString> CapacitySnapshot::totalLabel(std::optional<qint64> position, std::optional<qint64> total)
{
    if (!position || *position <= 0 || !total || *total <= 0)
        return std::nullopt;
    return QStringLiteral("of %1 waiting").arg(*total);
}

std::optional<QString> CapacitySnapshot::claimWindowLabel(const std::optional<QDateTime> &expiresAt,
                                                          const QDateTime &now)
{
    if (!expiresAt)
        return std::nullopt;
    const qint64 remainingMs = now.msecsTo(*expiresAt);
    if (remainingMs < 3600 * 1000)
        return QStringLiteral("under an hour");
    // Integer division drops the started hour: 7,199,000 ms gives "1h" and 7,200,000 ms gives
    // "2h".
    return QStringLiteral("%1h").arg(remainingMs / (3600 * 1000));
}

std::optional<QString> CapacitySnapshot::claimWindowHeadline(const std::optional<QDateTime> &expiresAt,
                                                             const QDateTime &now)
{
    const auto label = claimWindowLabel(expiresAt, now);
    if (!label)
        return std::nullopt;
    return *label + QStringLiteral(" left to claim it");
}

} // namespace quillstead
