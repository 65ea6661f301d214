#pragma once

// The purchase approval card: what the assistant's remote browser would buy, the total, the site
// and a proof screenshot, with Approve purchase and Reject. When an administrator has to approve,
// the card waits: "Check again", and a re-check every 30 seconds on the shared clock while the card
// is shown (stopped when hidden or gone, restarted only for another message), for at most 7 days.

#include "app/Main/Thread/AttachmentPreview.h"
#include "app/Main/Thread/Cards/OneStepProposalCard.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"
#include "core/Services/Async/KeyedLoop.h"

namespace quillstead {

class PurchaseApprovalCard final : public OneStepProposalCard
{
    Q_OBJECT

public:
    PurchaseApprovalCard(const ChatMessage &message, CardActions *actions, AttachmentSource attachments,
                         QWidget *parent = nullptr);
    ~PurchaseApprovalCard() override;

    // The re-check loop runs.
    bool isRechecking() const { return m_loop.isRunning(); }
    // Null when not shown.
    QAbstractButton *checkAgainButton() const { return m_checkAgain; }

    void checkAgain();

protected:
    void fill(QVBoxLayout *body) override;
    void messageChanged() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<BrowserApprovalProposalPayload> payload() const;
    void updateLoop();
    void stopLoop();
    static QCoro::Task<void> recheck(QPointer<CardActions> actions, QString messageId,
                                     BrowserApprovalProposalPayload startedWith, CancellationToken token);

    AttachmentSource m_attachments;
    QPointer<AttachmentPreview> m_screenshot;
    QString m_screenshotId;
    KeyedLoop m_loop;
    QPointer<QAbstractButton> m_checkAgain;
};

} // namespace quillstead
