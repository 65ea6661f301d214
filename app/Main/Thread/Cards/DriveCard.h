#pragma once

// The Drive card: one proposed change to the user's Google Drive (save, replace, rename, move,
// trash, new folder), approved or discarded here; progress, then a receipt with "Open in Drive", or
// the error with Retry. A trash proposal is red throughout and approves with "Delete file".

#include "app/Main/Thread/Cards/OneStepProposalCard.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"

namespace quillstead {

class DriveCard final : public OneStepProposalCard
{
    Q_OBJECT

public:
    DriveCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

protected:
    void fill(QVBoxLayout *body) override;
};

} // namespace quillstead
