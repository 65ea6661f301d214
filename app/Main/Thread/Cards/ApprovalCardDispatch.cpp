/*
 * Maps message kinds that ask the user for a decision or an action to functions that build their
 * cards. `addApprovalCards` writes the function addresses into a table indexed by kind, and
 * whoever looks up a kind there calls the factory with the message inputs and a parent. The
 * factories keep no state; each new card is handed the parent it was called with, which then owns
 * it.
 */
#include "app/Main/Thread/MessageBodyDispatch.h"

#include "app/Main/Thread/Cards/ApprovalRequestCard.h"
#include "app/Main/Thread/Cards/BrowserHandoffCard.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/Cards/ConnectIntegrationCard.h"
#include "app/Main/Thread/Cards/ContextGatherCard.h"
#include "app/Main/Thread/Cards/DriveCard.h"
#include "app/Main/Thread/Cards/IntegrationWriteCard.h"
#include "app/Main/Thread/Cards/LinearIssueCard.h"
#include "app/Main/Thread/Cards/PurchaseApprovalCard.h"
#include "app/Main/Thread/Cards/SaveSkillCard.h"
#include "app/Main/Thread/Cards/VaultRequestCard.h"

namespace quillstead {

namespace MessageBodyDispatch {

namespace {

QWidget *approvalRequest(const MessageBodyInputs &in, QWidget *parent)
{
    return new ApprovalRequestCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *browserHandoff(const MessageBodyInputs &in, QWidget *parent)
{
    // Card services are optional in the inputs; the shared null object stands in, so the call on
    // the next line has an object to work on.
    const std::shared_ptr<CardServices> services = in.cardServices ? in.cardServices : NullCardServices::shared();
    return new BrowserHandoffCard(in.message, in.cards, services->makeHandoffLink(), parent); // parent: the caller's
}

QWidget *vaultRequest(const MessageBodyInputs &in, QWidget *parent)
{
    return new VaultRequestCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *purchaseApproval(const MessageBodyInputs &in, QWidget *parent)
{
    return new PurchaseApprovalCard(in.message, in.cards, in.attachments, parent); // parent: the caller's
}

QWidget *drive(const MessageBodyInputs &in, QWidget *parent)
{
    return new DriveCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *linearIssue(const MessageBodyInputs &in, QWidget *parent)
{
    return new LinearIssueCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *saveSkill(const MessageBodyInputs &in, QWidget *parent)
{
    return new SaveSkillCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *connectIntegration(const MessageBodyInputs &in, QWidget *parent)
{
    // Built through a static `make` instead of a constructor, with the services passed on as they
    // are, null included.
    return ConnectIntegrationCard::make(in.message, in.cards, in.cardServices, parent); // parent: the caller's
}

QWidget *integrationWrite(const MessageBodyInputs &in, QWidget *parent)
{
    return new IntegrationWriteCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *contextGather(const MessageBodyInputs &in, QWidget *parent)
{
    // No fallback is put in here, so the card receives a null pointer when the inputs carry no
    // services.
    return new ContextGatherCard(in.message, in.cards, in.cardServices, parent); // parent: the caller's
}

} // namespace

// Fills its own ten slots and leaves the others as they were, so it can share the table with other
// functions that add cards.
void addApprovalCards(std::array<Factory, kindCount> &table)
{
    // The enum value is the index, and `operator[]` does not check it: each kind used here must be
    // below `kindCount`.
    table[std::size_t(MessageKind::approvalRequest)] = &approvalRequest;
    table[std::size_t(MessageKind::browserHandoffProposal)] = &browserHandoff;
    table[std::size_t(MessageKind::vaultRequestProposal)] = &vaultRequest;
    // The kind speaks of browser approval, but the card it gets is the purchase one.
    table[std::size_t(MessageKind::browserApprovalProposal)] = &purchaseApproval;
    table[std::size_t(MessageKind::driveProposal)] = &drive;
    table[std::size_t(MessageKind::linearIssueProposal)] = &linearIssue;
    table[std::size_t(MessageKind::saveSkillProposal)] = &saveSkill;
    table[std::size_t(MessageKind::connectIntegration)] = &connectIntegration;
    table[std::size_t(MessageKind::integrationWrite)] = &integrationWrite;
    table[std::size_t(MessageKind::contextGather)] = &contextGather;
}

} // namespace MessageBodyDispatch

} // namespace quillstead
