#include "app/Actions/ReminderPlugin.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/ActionTags/TagDates.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QUuid>

namespace quillstead {

namespace {

using Proposed = PlanParseResult<ReminderProposalPayload>;

ProposalApplication finished(const ReminderProposalPayload &payload)
{
    return {payload.status, payload.errorMessage, ChatPayload(payload)};
}

std::optional<QDateTime> futureTime(const QString &whenIso)
{
    const std::optional<QDateTime> at = TagDates::parseIso8601WithOffset(whenIso);
    if (!at || *at <= Clock::shared().now())
        return std::nullopt;
    return at;
}

} // namespace

ReminderPlugin::ReminderPlugin(PluginServices services)
    : m_services(std::move(services))
{
}

QString ReminderPlugin::systemPromptFragment() const
{
    return ActionTagPrompt::fragment(tagName());
}

QCoro::Task<ActionExecution> ReminderPlugin::execute(TagFields, PolicyContext)
{
    co_return ActionExecution::failed(QString(), QStringLiteral("reminder plugin uses propose/apply path"));
}

QCoro::Task<Proposed> ReminderPlugin::propose(TagFields fields)
{
    const TagProposalParser::Outcome built = TagProposalParser::proposeReminder(fields);
    if (!built.isProposal() || !built.payload)
        co_return Proposed::error(built.error);
    ReminderProposalPayload payload = std::get<ReminderProposalPayload>(*built.payload);
    // A nudge goes to the reminders list unless the user kept the list from the application.
    if (payload.channel == QLatin1String("push")) {
        EventKitService &eventKit = m_services.eventKit;
        const CalendarAuthorization status = eventKit.authorizationStatus(CalendarEntity::reminder);
        if (status == CalendarAuthorization::fullAccess || status == CalendarAuthorization::notDetermined)
            payload.channel = QStringLiteral("apple_reminders");
    }
    co_return Proposed::proposal(std::move(payload));
}

QCoro::Task<ProposalApplication> ReminderPlugin::apply(ReminderProposalPayload payload, PolicyContext context)
{
    ProposalAppliers &appliers = m_services.appliers;
    if (payload.channel != QLatin1String("apple_reminders")) {
        co_await appliers.applyReminder(payload, std::move(context));
        co_return finished(payload);
    }
    EventKitService &eventKit = m_services.eventKit;
    const bool granted = eventKit.ensureRemindersAccess();
    const std::optional<QDateTime> due = futureTime(payload.whenIso);
    if (!granted && due) {
        payload.channel = QStringLiteral("push");
        co_await appliers.applyReminder(payload, std::move(context));
        co_return finished(payload);
    }
    payload.status = ProposalStatus::executing;
    try {
        (void)eventKit.createReminder(
            payload.message, payload.whenIso.isEmpty() ? std::nullopt : std::optional<QString>(payload.whenIso),
            std::nullopt);
    } catch (const EventKitService::EventKitError &error) {
        markFailed(payload, error.message());
        co_return finished(payload);
    } catch (const CalendarStoreError &error) {
        markFailed(payload, localFailurePrefix + error.text());
        co_return finished(payload);
    } catch (const std::exception &error) {
        markFailed(payload, localFailurePrefix + QString::fromUtf8(error.what()));
        co_return finished(payload);
    }
    markApplied(payload);
    if (due)
        co_await noticeAtDueTime(payload);
    co_return finished(payload);
}

QCoro::Task<void> ReminderPlugin::noticeAtDueTime(ReminderProposalPayload payload)
{
    // The list has no alarms of its own here: the item is saved either way, a notice that cannot be
    // scheduled is only logged.
    LocalNotificationCenter *center = m_services.notifications();
    if (!center) {
        qCWarning(Log::notifications) << "ReminderPlugin.noticeAtDueTime: no notification centre";
        co_return;
    }
    const std::optional<QDateTime> due = TagDates::parseIso8601WithOffset(payload.whenIso);
    LocalNotificationRequest request{
        QStringLiteral("reminder-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
        QStringLiteral("Reminder"),
        payload.message,
        true,
        {{QStringLiteral("quillstead.kind"), QStringLiteral("reminder")},
         {QStringLiteral("quillstead.reminder.channel"), QStringLiteral("push")},
         {QStringLiteral("quillstead.reminder.body"), payload.message}},
        due->toUTC(),
    };
    try {
        co_await center->add(std::move(request));
    } catch (const std::exception &error) {
        qCWarning(Log::notifications) << "ReminderPlugin.noticeAtDueTime: not scheduled:" << error.what();
    }
}

} // namespace quillstead
