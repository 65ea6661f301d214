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

    // The attendee line: every attendee by name, the address alone without a name. The addresses
    // the invitations go to are the row's tooltip.
    static QString attendeesText(const QList<CalendarProposalPayload::Attendee> &attendees);
    // The same, one entry per attendee.
    static QStringList attendeeEntries(const QList<CalendarProposalPayload::Attendee> &attendees);
    // One line per attendee: "Name — address", or the one of them that is given; past twenty,
    // "and 5 more".
    static QString attendeeAddresses(const QList<CalendarProposalPayload::Attendee> &attendees);

protected:
    void fill() override;
};

} // namespace quillstead
