#pragma once

// The card of a proposed Gmail change (archive, mark read, mark unread): what and how much, then
// Approve / Discard while it waits, a spinner while it runs, the changed count, or the failure with
// Retry. The approval under way survives the redraws of its own publishes.

#include "app/Main/Thread/Cards/OneStepProposalCard.h"
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"

namespace quillstead {

class GmailModifyCard final : public OneStepProposalCard
{
    Q_OBJECT

public:
    GmailModifyCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);
    // Whatever the change, and without a payload too.
    static inline const QString header = QStringLiteral("Gmail");

protected:
    void fill(QVBoxLayout *body) override;
};

} // namespace quillstead
