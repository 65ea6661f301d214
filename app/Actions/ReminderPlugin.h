#pragma once

// The `reminder` tag: a one-off reminder on this computer's reminders list, as a desktop notification
// (push, or iMessage sent to the user's own address when it fires) or as a 15-minute calendar event.
// A dated item on the reminders list also gets a notification at its due time. Main thread.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"

namespace quillstead {

class ReminderPlugin final : public ProposalPlugin<ReminderProposalPayload>
{
public:
    explicit ReminderPlugin(PluginServices services);

    QString systemPromptFragment() const override;
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    QCoro::Task<PlanParseResult<ReminderProposalPayload>> propose(TagFields fields) override;
    QCoro::Task<ProposalApplication> apply(ReminderProposalPayload payload, PolicyContext context) override;

    static inline const QString localFailurePrefix = QStringLiteral("Couldn't add to this computer's reminders: ");

private:
    QCoro::Task<void> noticeAtDueTime(ReminderProposalPayload payload);

    PluginServices m_services;
};

} // namespace quillstead
