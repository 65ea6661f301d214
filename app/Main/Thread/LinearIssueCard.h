#pragma once

// The Linear card: one issue the assistant proposes to create in the user's Linear workspace, shown
// as proposed (nothing is editable), created or discarded here; progress, then a receipt with "Open
// in Linear", or the error with Retry.

#include "app/Main/Thread/MailCardParts.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"

namespace quillstead {

class LinearIssueCard final : public RedrawnCard
{
    Q_OBJECT

public:
    LinearIssueCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    bool isInFlight() const { return m_inFlight; }
    // Null when not shown.
    CardButton *approveButton() const { return m_approve; }
    CardButton *rejectButton() const { return m_reject; }
    CardButton *retryButton() const { return m_retry; }
    // Create issue and Retry.
    void approve();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<LinearIssueProposalPayload> payload() const;

    QPointer<CardButton> m_approve;
    QPointer<CardButton> m_reject;
    QPointer<CardButton> m_retry;
};

} // namespace quillstead
