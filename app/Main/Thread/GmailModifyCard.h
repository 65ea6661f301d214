#pragma once

// The card of a proposed Gmail change (archive, mark read, mark unread): what and how much, then
// Approve / Discard while it waits, a spinner while it runs, the changed count, or the failure with
// Retry. The approval under way survives the redraws of its own publishes.

#include "app/Main/Thread/MailCardParts.h"
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"

#include <QCoro/QCoroTask>

namespace quillstead {

class GmailModifyCard final : public RedrawnCard
{
    Q_OBJECT

public:
    GmailModifyCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    bool isInFlight() const { return m_inFlight; }
    CardButton *approveButton() const { return m_approve; }
    CardButton *rejectButton() const { return m_reject; }
    CardButton *retryButton() const { return m_retry; }
    // Approve and Retry.
    void approve();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<GmailModifyProposalPayload> payload() const;

    QPointer<CardButton> m_approve;
    QPointer<CardButton> m_reject;
    QPointer<CardButton> m_retry;
};

} // namespace quillstead
