#pragma once

#include "app/Main/Thread/ScheduleCardParts.h"

namespace quillstead {

// A calendar event the assistant proposes: title, time range, the account it goes into, every
// attendee, the description and the proposal's state; "Add to calendar" and "Discard", "Retry"
// after a failure, and "Join Meet" once created with a meeting link.
class CalendarCard : public ScheduleProposalCard
{
    Q_OBJECT
public:
    explicit CalendarCard(const ChatMessage &message, QWidget *parent = nullptr);

    // The attendee line: every attendee, the name with "<address>" when they differ, the address
    // alone without a name (invitations go to the addresses, so none is hidden).
    static QString attendeesText(const QList<CalendarProposalPayload::Attendee> &attendees);
    // The same, one entry per attendee.
    static QStringList attendeeEntries(const QList<CalendarProposalPayload::Attendee> &attendees);

protected:
    void fill() override;
};

} // namespace quillstead
