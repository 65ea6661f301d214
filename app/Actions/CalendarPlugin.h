#pragma once

// The `calendar` tag: a proposal whose attendees are resolved to addresses while the card is made,
// and, once approved, an event in Google Calendar or Microsoft 365 (through the core appliers, which
// gate, mint and post) or in this computer's own calendar. Main thread.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Chat/Payloads/CalendarProposalPayload.h"

namespace quillstead {

class CalendarPlugin final : public ProposalPlugin<CalendarProposalPayload>
{
public:
    explicit CalendarPlugin(PluginServices services);

    QString systemPromptFragment() const override;
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    QCoro::Task<PlanParseResult<CalendarProposalPayload>> propose(TagFields fields) override;
    QCoro::Task<ProposalApplication> apply(CalendarProposalPayload payload, PolicyContext context) override;

    static inline const QString localFailurePrefix = QStringLiteral("Couldn't add to this computer's calendar: ");

private:
    ProposalApplication applyOnThisComputer(CalendarProposalPayload payload);

    PluginServices m_services;
};

} // namespace quillstead
