/*
 * Fills the slots of the message-body table that hold schedule and task messages, each with a
 * function that builds one widget from the shared inputs. The three proposal cards go through one
 * template, which also binds them to the chat so that their buttons work. The chat may be null;
 * the widgets are built all the same, without those connections.
 */
#include "app/Main/Thread/MessageBodyDispatch.h"

#include "app/Main/Thread/Cards/CalendarCard.h"
#include "app/Main/Thread/Cards/CalendarEventsCard.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/CronCard.h"
#include "app/Main/Thread/Cards/DelegationLinkCard.h"
#include "app/Main/Thread/Cards/PersonalTaskCard.h"
#include "app/Main/Thread/Cards/ReminderCard.h"
#include "app/Main/Thread/Cards/TaskResultCard.h"

#include <QPointer>

namespace quillstead {

namespace MessageBodyDispatch {

namespace {

// Card has to derive from ScheduleProposalCard, the type bindApprovals takes, and be constructible
// from a message and a parent.
template <typename Card>
QWidget *proposalCard(const MessageBodyInputs &in, QWidget *parent)
{
    auto *card = new Card(in.message, parent); // parent: the caller's
    bindApprovals(card, in.cards);
    return card;
}

QWidget *calendarEvents(const MessageBodyInputs &in, QWidget *parent)
{
    return new CalendarEventsCard(in.message, parent); // parent: the caller's
}

QWidget *personalTask(const MessageBodyInputs &in, QWidget *parent)
{
    auto *card = new PersonalTaskCard(in.message, parent); // parent: the caller's
    if (in.cards) {
        // The card can outlive the chat, so the pointer is checked again at each toggle.
        const QPointer<CardActions> chat(in.cards);
        QObject::connect(card, &PersonalTaskCard::toggleRequested, card, [chat](const QString &messageId) {
            if (chat)
                chat->togglePersonalTaskComplete(messageId);
        });
    }
    return card;
}

QWidget *taskResult(const MessageBodyInputs &in, QWidget *parent)
{
    return new TaskResultCard(in.message, parent); // parent: the caller's
}

QWidget *delegationLink(const MessageBodyInputs &in, QWidget *parent)
{
    return new DelegationLinkBody(in.message, in.cards, in.textBubble, parent); // parent: the caller's
}

} // namespace

// Writes these seven slots and leaves the rest of the table as it was.
void addScheduleCards(std::array<Factory, kindCount> &table)
{
    table[std::size_t(MessageKind::calendarProposal)] = &proposalCard<CalendarCard>;
    table[std::size_t(MessageKind::reminderProposal)] = &proposalCard<ReminderCard>;
    table[std::size_t(MessageKind::cronProposal)] = &proposalCard<CronCard>;
    table[std::size_t(MessageKind::calendarEventsView)] = &calendarEvents;
    table[std::size_t(MessageKind::personalTask)] = &personalTask;
    table[std::size_t(MessageKind::taskResult)] = &taskResult;
    table[std::size_t(MessageKind::delegationLink)] = &delegationLink;
}

} // namespace MessageBodyDispatch

} // namespace quillstead
