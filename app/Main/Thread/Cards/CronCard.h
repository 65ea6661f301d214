#pragma once

#include "app/Main/Thread/Cards/ScheduleCardParts.h"

namespace quillstead {

// A scheduled helper the assistant proposes, new or a change of an existing one: its tile, name,
// schedule in words and as written, its prompt and the proposal's state. Whoever applies the
// accepted card first asks whether a newer proposal replaced it, and then applies nothing.
class CronCard : public ScheduleProposalCard
{
    Q_OBJECT
public:
    explicit CronCard(const ChatMessage &message, QWidget *parent = nullptr);

protected:
    void fill() override;
};

} // namespace quillstead
