#pragma once

#include "app/Main/Thread/Cards/ScheduleCardParts.h"

namespace quillstead {

// A calendar event the assistant proposes: title, time range, the account it goes into, every
// attendee's name with the address the invitation goes to below it, the description and the
// proposal's state; "Add to calendar" and "Discard", "Retry" after a failure, and "Join Meet" once
// created with a meeting link.
class CalendarCard : public ScheduleProposalCard
{
    Q_OBJECT
public:
    explicit CalendarCard(const ChatMessage &message, QWidget *parent = nullptr);

protected:
    void fill() override;
};

} // namespace quillstead
