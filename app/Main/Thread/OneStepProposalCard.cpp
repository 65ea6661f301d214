/*
 * Approves a proposal with a single CardActions call, handed to the constructor as a member
 * pointer and run through runApproval.
 */
#include "app/Main/Thread/OneStepProposalCard.h"

#include "app/Main/Thread/CardActions.h"

namespace quillstead {

OneStepProposalCard::OneStepProposalCard(MessageKind kind, const ChatMessage &message, const QColor &hue,
                                         CardActions *actions, Apply apply, const char *what, QWidget *parent,
                                         CardSkin::Kind skinKind)
    : RedrawnCard(kind, message, hue, actions, parent, skinKind)
    , m_apply(apply)
    , m_what(what)
{
}

void OneStepProposalCard::approve()
{
    // Copied out so that the lambda carries its own id and call and does not reach into the card.
    const QString id = m_message.id;
    const Apply apply = m_apply;
    runApproval([id, apply](CardActions &cards) { return (cards.*apply)(id); }, m_what);
}

} // namespace quillstead
