#pragma once

// The `calendar` tag: a proposal whose attendees are resolved to addresses while the card is made,
// and, once approved, an event in Google Calendar or Microsoft 365 (through the core appliers, which
// gate, mint and post) or in this computer's own calendar. Main thread.

#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Chat/Payloads/CalendarProposalPayload.h"

namespace quillstead {

class ContactResolving;
class EventKitService;
class ProposalAppliers;

class CalendarPlugin final : public ProposalPlugin<CalendarProposalPayload>
{
public:
    // Each collaborator left out is the application's shared one (the appliers are looked up when a
    // card is applied); none is owned.
    explicit CalendarPlugin(ProposalAppliers *appliers = nullptr, ContactResolving *resolver = nullptr,
                            EventKitService *eventKit = nullptr);

    QString tagName() const override;
    QString systemPromptFragment() const override;
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    QCoro::Task<PlanParseResult<CalendarProposalPayload>> propose(TagFields fields) override;
    QCoro::Task<ProposalApplication> apply(CalendarProposalPayload payload, PolicyContext context) override;

    static inline const QString localFailurePrefix = QStringLiteral("Couldn't add to this computer's calendar: ");

private:
    ProposalApplication applyOnThisComputer(CalendarProposalPayload payload);

    ProposalAppliers *m_appliers;
    ContactResolving &m_resolver;
    EventKitService &m_eventKit;
};

} // namespace quillstead
