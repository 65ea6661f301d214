// The short texts the voice side shows for proposals: the route label of the voice log, the time
// texts of the HUD's calendar and reminder cards, and the detail line of a Drive card.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "app/Coordinator/VoiceCardKinds.h"
#include "core/Actions/Plugins/CalendarTime.h"
#include "core/Chat/Presentation/FileKindNames.h"
#include "core/Services/Coding/DateTexts.h"

namespace quillstead {

namespace {

// Only a time with "Z" or a numeric offset is read; without fractional seconds first, then with.
std::optional<QDateTime> parseIso(const QString &text)
{
    // A string without "Z" or an offset is turned away before Qt sees it, because QDateTime would
    // read it as local time and the label would then depend on the machine's own zone.
    if (!CalendarTime::validateIso8601WithOffset(text))
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

QString AppCoordinator::routedChannelLabel(ThreadChannel channel)
{
    return VoiceApprovalRules::routedChannelLabel(channel);
}

QString AppCoordinator::voiceRouteLabel(const InsertedProposal &proposal)
{
    // The type of the held card's payload selects the VoiceCardKind at compile time, so the label
    // follows the card that is really in the variant and no kind value has to be compared.
    return std::visit(
        [](const auto &card) { return VoiceCardKind<std::decay_t<decltype(card.payload)>>::routeLabel(card.payload); },
        proposal.value());
}

QString AppCoordinator::timeRangeLabel(const QString &startIso, const QString &endIso, const QLocale &locale,
                                       const QTimeZone &zone)
{
    // Both ends are parsed before anything is formatted. If just one of them can't be read, both
    // are shown as they came, so a formatted time never stands next to a raw one.
    const std::optional<QDateTime> start = parseIso(startIso);
    const std::optional<QDateTime> end = parseIso(endIso);
    if (!start || !end)
        return startIso + QStringLiteral(" → ") + endIso;
    // The day is compared in the display zone, not in the zone of the strings. 23:30Z to 00:30Z
    // crosses midnight in UTC, but in a zone two hours ahead it is 01:30 to 02:30 on one day, so
    // the date is written once.
    if (DateTexts::sameDay(*start, *end, zone))
        return DateTexts::mediumDate(*start, locale, zone) + QStringLiteral(" · ")
            + DateTexts::shortTime(*start, locale, zone) + QStringLiteral(" – ")
            + DateTexts::shortTime(*end, locale, zone);
    return DateTexts::mediumDateTime(*start, locale, zone) + QStringLiteral(" → ")
        + DateTexts::mediumDateTime(*end, locale, zone);
}

QString AppCoordinator::dateLabel(const QString &iso, const QLocale &locale, const QTimeZone &zone)
{
    const std::optional<QDateTime> date = parseIso(iso);
    return date ? DateTexts::mediumDateTime(*date, locale, zone) : iso;
}

std::optional<QString> AppCoordinator::driveApprovalDetail(const DriveProposalPayload &payload, const QLocale &locale)
{
    using Action = DriveProposalPayload::Action;
    switch (payload.action) {
    case Action::save:
    case Action::update: {
        // The kind a person knows; no separator left dangling without one.
        const QString kind = FileKindNames::name(payload.mimeType.value_or(QString()));
        // A size of 0 is treated like a missing one, so the line shows the kind alone instead of a
        // zero size.
        if (payload.sizeBytes && *payload.sizeBytes >= 1)
            return DateTexts::fileSize(*payload.sizeBytes, locale)
                + (kind.isEmpty() ? QString() : QStringLiteral(" · ") + kind);
        return payload.mimeType ? std::optional<QString>(kind) : std::nullopt;
    }
    case Action::rename:
        return payload.newName ? std::optional<QString>(QStringLiteral("→ ") + *payload.newName) : std::nullopt;
    case Action::move:
        return payload.destinationFolderName
            ? std::optional<QString>(QStringLiteral("→ ") + *payload.destinationFolderName)
            : std::nullopt;
    case Action::createFolder:
        return payload.destinationFolderName
            ? std::optional<QString>(QStringLiteral("in ") + *payload.destinationFolderName)
            : std::nullopt;
    // A deletion has no detail text; approvalRequest passes the HUD a separate flag for it.
    case Action::delete_:
        break;
    }
    return std::nullopt;
}

} // namespace quillstead
