#pragma once

// The Linear card: one issue the assistant proposes to create in the user's Linear workspace, shown
// as proposed (nothing is editable), created or discarded here; progress, then a receipt with "Open
// in Linear", or the error with Retry.

#include "app/Main/Thread/Cards/OneStepProposalCard.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"

namespace quillstead {

class LinearIssueCard final : public OneStepProposalCard
{
    Q_OBJECT

public:
    LinearIssueCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

protected:
    void fill(QVBoxLayout *body) override;
};

} // namespace quillstead
