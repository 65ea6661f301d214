#pragma once

// A card of a proposal applied in one step through the card actions (a Drive change, a Gmail change,
// a Linear issue, an integration write, a purchase): its Approve, Discard and Retry buttons while
// shown, and the approval they start.

#include "app/Main/Thread/Cards/MailCardParts.h"

#include <QCoro/QCoroTask>

namespace quillstead {

class OneStepProposalCard : public RedrawnCard
{
    Q_OBJECT

public:
    OneStepProposalCard(MessageKind kind, const ChatMessage &message, const QColor &hue, CardActions *actions,
                        const char *what, QWidget *parent = nullptr, CardSkin::Kind skinKind = CardSkin::Kind::a);

    bool isInFlight() const { return m_inFlight; }
    // Null when not shown.
    CardButton *approveButton() const { return m_approve; }
    CardButton *rejectButton() const { return m_reject; }
    CardButton *retryButton() const { return m_retry; }
    // Approve and Retry.
    void approve();

protected:
    // Set by fill().
    QPointer<CardButton> m_approve;
    QPointer<CardButton> m_reject;
    QPointer<CardButton> m_retry;

private:
    const char *m_what;
};

} // namespace quillstead
