#pragma once

// The Drive card: one proposed change to the user's Google Drive (save, replace, rename, move,
// trash, new folder), approved or discarded here; progress, then a receipt with "Open in Drive", or
// the error with Retry. A trash proposal is red throughout and approves with "Delete file".

#include "app/Main/Thread/MailCardParts.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"

namespace quillstead {

class DriveCard final : public RedrawnCard
{
    Q_OBJECT

public:
    DriveCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    bool isInFlight() const { return m_inFlight; }
    // Null when not shown.
    CardButton *approveButton() const { return m_approve; }
    CardButton *rejectButton() const { return m_reject; }
    CardButton *retryButton() const { return m_retry; }
    // Approve and Retry.
    void approve();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<DriveProposalPayload> payload() const;

    QPointer<CardButton> m_approve;
    QPointer<CardButton> m_reject;
    QPointer<CardButton> m_retry;
};

} // namespace quillstead
