// The short texts the voice side shows for proposals: the route label of the voice log, the time
// texts of the HUD's calendar and reminder cards, and the detail line of a Drive card.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Actions/Plugins/CalendarTime.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Chat/Presentation/FileKindNames.h"
#include "core/Services/Coding/DateTexts.h"
#include "core/Services/Coding/Overloaded.h"
#include "ui/DesignTokens.h"

namespace quillstead {

namespace {

QString orFallback(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// Only a time with "Z" or a numeric offset is read; without fractional seconds first, then with.
std::optional<QDateTime> parseIso(const QString &text)
{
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
    return std::visit(Overloaded{
                          [](const InsertedDraft &d) {
                              return d.payload.recipient + QStringLiteral(" · ")
                                  + ChannelColor::name(d.payload.channel);
                          },
                          [](const InsertedCard<CalendarProposalPayload> &c) {
                              return orFallback(c.payload.title, QStringLiteral("Calendar"));
                          },
                          [](const InsertedCard<CronProposalPayload> &c) {
                              return orFallback(c.payload.name, QStringLiteral("Running for you"));
                          },
                          [](const InsertedCard<ReminderProposalPayload> &) { return QStringLiteral("Reminders"); },
                          [](const InsertedCard<EmailProposalPayload> &c) {
                              return c.payload.to.displayName + QStringLiteral(" · Email");
                          },
                          [](const InsertedCard<SlackProposalPayload> &c) {
                              return c.payload.displayName + QStringLiteral(" · Slack");
                          },
                          [](const InsertedCard<ReplyTargetPickerPayload> &) { return QStringLiteral("Reply"); },
                          [](const InsertedCard<DriveProposalPayload> &c) {
                              return orFallback(c.payload.filename, QStringLiteral("Drive"));
                          },
                          [](const InsertedCard<GmailModifyProposalPayload> &c) {
                              return orFallback(c.payload.summary, QStringLiteral("Gmail"));
                          },
                          [](const InsertedCard<LinearIssueProposalPayload> &c) {
                              return c.payload.title.isEmpty() ? QStringLiteral("Linear")
                                                               : c.payload.title + QStringLiteral(" · Linear");
                          },
                          [](const InsertedCard<BrowserHandoffProposalPayload> &c) {
                              return BrowserHandoffPlan::headline(c.payload.site);
                          },
                          [](const InsertedCard<BrowserApprovalProposalPayload> &c) {
                              return PurchasePlan::headline(c.payload.site, c.payload.total);
                          },
                          [](const InsertedCard<VaultRequestProposalPayload> &c) {
                              return VaultRequestPlan::headline(c.payload.site);
                          },
                          [](const InsertedCard<ConnectIntegrationPayload> &c) {
                              return QStringLiteral("Connect ") + c.payload.name;
                          },
                          [](const InsertedCard<IntegrationWritePayload> &c) {
                              return c.payload.connectionName.value_or(c.payload.connection);
                          },
                          [](const InsertedCard<ApprovalRequestPayload> &c) {
                              if (c.payload.items.size() == 1 && !c.payload.items.first().title.isEmpty())
                                  return c.payload.items.first().title;
                              return c.payload.title;
                          },
                      },
                      proposal.value());
}

QString AppCoordinator::timeRangeLabel(const QString &startIso, const QString &endIso, const QLocale &locale,
                                       const QTimeZone &zone)
{
    const std::optional<QDateTime> start = parseIso(startIso);
    const std::optional<QDateTime> end = parseIso(endIso);
    if (!start || !end)
        return startIso + QStringLiteral(" → ") + endIso;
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
    case Action::delete_:
        break;
    }
    return std::nullopt;
}

} // namespace quillstead
