#pragma once

#include "app/Main/Thread/Cards/ScheduleCardParts.h"

namespace quillstead {

// A one-off reminder the assistant proposes: its text, its time in the user's zone, the channel
// that delivers it and the proposal's state; "Approve" and "Discard", "Retry" after a failure.
class ReminderCard : public ScheduleProposalCard
{
    Q_OBJECT
public:
    explicit ReminderCard(const ChatMessage &message, QWidget *parent = nullptr);

protected:
    void fill() override;
};

} // namespace quillstead
