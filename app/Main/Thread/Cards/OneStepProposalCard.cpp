/*
 * Gives one-step proposal cards a shared approval: approve() hands runApproval() a call that
 * applies the message's proposal with no further values.
 */
#include "app/Main/Thread/Cards/OneStepProposalCard.h"

#include "app/Main/Thread/Cards/CardActions.h"

namespace quillstead {

OneStepProposalCard::OneStepProposalCard(MessageKind kind, const ChatMessage &message, const QColor &hue,
                                         CardActions *actions, const char *what, QWidget *parent,
                                         CardSkin::Kind skinKind)
    : RedrawnCard(kind, message, hue, actions, parent, skinKind)
    , m_what(what)
{
}

void OneStepProposalCard::approve()
{
    // Copied, so the lambda needs nothing from the card when it runs.
    const QString id = m_message.id;
    runApproval([id](CardActions &cards) { return cards.apply(id, {}); }, m_what);
}

} // namespace quillstead
