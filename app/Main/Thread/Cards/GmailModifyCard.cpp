/*
 * Draws a proposed Gmail change and offers the buttons its status allows. The payload is decoded
 * at the start of each fill(), and its status then decides the heading, the strike-through, the
 * closing row and which button pointers are set. Approve and Retry both lead to the base class's
 * approve(), while Discard goes straight to the card actions. A payload that cannot be read yields
 * a heading and a stock summary with nothing to press.
 */
#include "app/Main/Thread/Cards/GmailModifyCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

struct ActionLook
{
    QString icon;
    QString label;
};

// Picks the icon and wording for the action; an unreadable payload gets the neutral "Modify", so
// the card does not claim a particular change.
ActionLook lookOf(const std::optional<GmailModifyProposalPayload> &payload)
{
    if (!payload)
        return {QStringLiteral("envelope"), QStringLiteral("Modify")};
    switch (payload->action) {
    // Archive leaves the switch for the return below it, which also gives the function a result on
    // the path after the switch. With no default label, a compiler can warn when a new action is
    // not handled.
    case GmailModifyProposalPayload::Action::archive:
        break;
    case GmailModifyProposalPayload::Action::markRead:
        return {QStringLiteral("envelope.open"), QStringLiteral("Mark as read")};
    case GmailModifyProposalPayload::Action::markUnread:
        return {QStringLiteral("envelope.badge"), QStringLiteral("Mark as unread")};
    }
    return {QStringLiteral("archivebox"), QStringLiteral("Archive")};
}

} // namespace

GmailModifyCard::GmailModifyCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : OneStepProposalCard(MessageKind::gmailModifyProposal, message, CardHue::email(), actions,
                          "GmailModifyCard.approve", parent)
{
    setObjectName(QStringLiteral("gmailModifyCard"));
    // The first draw waits for this constructor, because a virtual call made while the base
    // constructor runs would not reach this class's fill().
    redraw();
}

void GmailModifyCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    const std::optional<GmailModifyProposalPayload> change = payloadAs<GmailModifyProposalPayload>();
    // Stays empty for an unreadable payload. An empty optional equals no status, so the rejected
    // and applied tests below are then both false.
    const std::optional<ProposalStatus> status = change ? std::optional(change->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    // Set on each fill, false included, so a card that is no longer rejected loses that look.
    skin()->setRejected(rejected);
    const ActionLook look = lookOf(change);

    body->addWidget(new CardEyebrow({look.icon, header, MailCardRules::gmailModifyStatusWord(status), CardHue::email(),
                                     status == ProposalStatus::applied || rejected, std::nullopt},
                                    host));

    QFont summaryFont = AppFont::geist(14, QFont::Medium);
    summaryFont.setStrikeOut(rejected);
    QLabel *summary = MailCardParts::selectableText(change ? change->summary : QStringLiteral("Gmail change"),
                                                    summaryFont, rejected ? AppColor::muted() : AppColor::fg(),
                                                    QStringLiteral("summary"), nullptr);
    QColor bar = CardHue::email();
    bar.setAlphaF(0.55);
    body->addWidget(MailCardParts::barred(summary, bar, 10, host));

    // Cleared before the early return and the switch, so a state that draws no such button leaves
    // null instead of a pointer from an earlier draw. Pending sets approve and reject, failed sets
    // only retry, and the other states set none.
    m_approve = nullptr;
    m_reject = nullptr;
    m_retry = nullptr;
    if (!change)
        return;

    auto *scope = new QWidget(host);
    scope->setObjectName(QStringLiteral("scopeRow"));
    auto *scopeLine = new QHBoxLayout(scope);
    scopeLine->setContentsMargins(12, 0, 0, 0);
    scopeLine->setSpacing(6);
    scopeLine->addWidget(textLabel(SymbolGlyphs::text(u"envelope"), SymbolGlyphs::font(11), AppColor::muted(),
                                   QStringLiteral("scopeSymbol"), scope));
    // The stretch of 1 gives the text the width left over beside the symbol.
    scopeLine->addWidget(
        textLabel(look.label + QStringLiteral(" · ")
                      + GmailModifyPlan::scopeLabel(change->messageIds.size(), change->threadId.has_value()),
                  AppFont::geist(12), AppColor::fgSoft(), QStringLiteral("scopeText"), scope),
        1);
    body->addWidget(scope);

    // Tied to the message, not to the failed status: any state that carries an error shows it,
    // above the buttons or outcome row.
    if (change->errorMessage)
        body->addWidget(CardStatusRow::failed(*change->errorMessage, host));

    // A snapshot taken at draw time: the buttons start disabled without card actions or while a
    // run is under way, and need another fill to pick up a change.
    const bool free = actions() && !m_inFlight && !applyRunning();
    switch (change->status) {
    case ProposalStatus::pending:
        m_approve = MailCardParts::primary(QStringLiteral("Approve"), QStringLiteral("checkmark"), 12, 6, nullptr);
        m_approve->setObjectName(QStringLiteral("approveButton"));
        m_approve->setEnabled(free);
        connect(m_approve, &QAbstractButton::clicked, this, &OneStepProposalCard::approve);
        m_reject = MailCardParts::ghost(QStringLiteral("Discard"), nullptr);
        m_reject->setObjectName(QStringLiteral("rejectButton"));
        m_reject->setEnabled(free);
        connect(m_reject, &QAbstractButton::clicked, this, [this] {
            // Tested again at the click, since the enabled state dates from the last draw.
            if (actions() && !m_inFlight)
                actions()->rejectProposal(m_message.id);
        });
        body->addWidget(MailCardParts::buttonRow({m_approve, m_reject}, 8, host));
        break;
    case ProposalStatus::executing:
        body->addWidget(CardStatusRow::executing(QStringLiteral("Talking to Gmail…"), host));
        break;
    case ProposalStatus::applied:
        // Reports modifiedCount, the count recorded in the payload, whereas the scope row above
        // counts the proposed message ids; the two numbers can differ.
        body->addWidget(
            CardStatusRow::applied(GmailModifyPlan::appliedLabel(change->action, change->modifiedCount), host));
        break;
    case ProposalStatus::failed:
        m_retry = MailCardParts::primary(QStringLiteral("Retry"), QString(), 0, 0, nullptr);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        m_retry->setEnabled(free);
        // Retrying is the same call as a first approval. A failed proposal offers no Discard here.
        connect(m_retry, &QAbstractButton::clicked, this, &OneStepProposalCard::approve);
        body->addWidget(MailCardParts::buttonRow({m_retry}, 8, host));
        break;
    case ProposalStatus::rejected:
        body->addWidget(MailCardParts::discardedText(host));
        break;
    }
}

} // namespace quillstead
