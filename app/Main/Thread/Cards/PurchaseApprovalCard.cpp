/*
 * Shows a purchase proposal and, while it waits for a decision made elsewhere, keeps asking for
 * the outcome. The payload decoded from the message drives both fill(), which lays out the card,
 * and updateLoop(), which starts or stops recheck() whenever the card is shown, hidden or given a
 * changed message. recheck() sleeps and redeems in turn; "Check again" makes a single redeem
 * outside that loop. Approve and Retry both go through the base class's approve(). The screenshot
 * preview is carried over from one drawing to the next.
 */
#include "app/Main/Thread/Cards/PurchaseApprovalCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/Plugins/ApprovalCardTexts.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

namespace quillstead {

namespace {

using Actions = PurchaseCardRules::Actions;

// The interval is scaled by 1000 to milliseconds and cut to a whole number: 2.5 would give 2500.
constexpr std::chrono::milliseconds pollEvery{qint64(PurchaseRedeem::pollInterval * 1000)};

// The card shows what the redeem leaves in the message, not what it returns.
QCoro::Task<void> dropResult(QCoro::Task<std::optional<PurchaseRedeem::Result>> task)
{
    // Awaiting the inner task here keeps it alive in this coroutine until it ends and lets an
    // exception from it pass on to the caller.
    co_await task;
}

} // namespace

PurchaseApprovalCard::PurchaseApprovalCard(const ChatMessage &message, CardActions *actions,
                                           AttachmentSource attachments, QWidget *parent)
    : OneStepProposalCard(MessageKind::browserApprovalProposal, message, CardHue::browser(), actions,
                          "PurchaseApprovalCard.approve", parent)
    , m_attachments(std::move(attachments))
{
    setObjectName(QStringLiteral("purchaseApprovalCard"));
    // Only draws. The card is not visible yet, so the loop has to wait for the first showEvent().
    redraw();
}

PurchaseApprovalCard::~PurchaseApprovalCard()
{
    // The detached recheck() is not owned by the card and would go on after it; cancelling its
    // token ends it.
    stopLoop();
}

std::optional<BrowserApprovalProposalPayload> PurchaseApprovalCard::payload() const
{
    return payloadAs<BrowserApprovalProposalPayload>();
}

void PurchaseApprovalCard::checkAgain()
{
    if (!actions())
        return;
    // The view model refuses a second redeem of one message; nothing here guards it.
    detach(dropResult(actions()->redeemPurchaseApproval(m_message.id)), "PurchaseApprovalCard.checkAgain");
}

void PurchaseApprovalCard::messageChanged()
{
    // The new message may have begun or ended the waiting, so the loop is judged again.
    updateLoop();
}

void PurchaseApprovalCard::showEvent(QShowEvent *event)
{
    RedrawnCard::showEvent(event);
    updateLoop();
}

void PurchaseApprovalCard::hideEvent(QHideEvent *event)
{
    RedrawnCard::hideEvent(event);
    // Qt has already made isVisible() false when a widget is hidden, so this stops the loop.
    // Minimising the window leaves it true, and the loop goes on.
    updateLoop();
}

void PurchaseApprovalCard::updateLoop()
{
    const std::optional<BrowserApprovalProposalPayload> purchase = payload();
    // All four must hold: a visible card, actions to call, a readable payload and a purchase that
    // still waits. Losing one of them stops the loop at the next call.
    const bool wanted = isVisible() && actions() && purchase && PurchaseRedeem::isWaiting(*purchase);
    if (!wanted) {
        stopLoop();
        return;
    }
    // No token means there is nothing to start, so repeated shows and message changes don't stack
    // several loops for one message.
    const std::optional<CancellationToken> token = m_loop.startUnlessRunning(m_message.id);
    if (!token)
        return;
    detach(recheck(actions(), m_message.id, *purchase, *token), "PurchaseApprovalCard.recheck");
}

void PurchaseApprovalCard::stopLoop()
{
    m_loop.stop();
}

// Static, and everything is passed by value, so the loop never touches the card, which may be
// destroyed while it sleeps. startedWith stays the payload of the moment the loop began; later
// changes reach it only through updateLoop() cancelling the token.
QCoro::Task<void> PurchaseApprovalCard::recheck(QPointer<CardActions> actions, QString messageId,
                                                BrowserApprovalProposalPayload startedWith, CancellationToken token)
{
    while (!token.isCancelled()) {
        // The sleep comes first, so the first redeem happens one full interval after the start.
        const bool slept = co_await Clock::shared().sleep(pollEvery, token);
        // The token is looked at again even after a full sleep, since it may have been cancelled
        // before this coroutine resumed.
        if (!slept || token.isCancelled())
            co_return;
        // Checked before each redeem against the current time, so the loop can end by itself while
        // the card is still shown.
        if (!PurchaseRedeem::shouldCheck(startedWith, Clock::shared().now()))
            co_return;
        // The actions may have been destroyed during the sleep.
        if (!actions)
            co_return;
        // Awaited to its end, so the next sleep starts only after this redeem and two redeems of
        // one loop never overlap.
        co_await actions->redeemPurchaseApproval(messageId);
    }
}

void PurchaseApprovalCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // Cleared first, since the switch below makes only the buttons its case needs; the others have
    // to read as null.
    m_approve = m_reject = m_retry = nullptr;
    m_checkAgain = nullptr;
    const std::optional<BrowserApprovalProposalPayload> purchase = payload();
    // Without a readable payload the status is empty and equals no value, so the card is drawn as
    // neither rejected nor applied.
    const std::optional<ProposalStatus> status = purchase ? std::optional(purchase->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    skin()->setRejected(rejected);

    body->addWidget(
        new CardEyebrow({QString::fromLatin1(MessageBodyDispatch::lookOf(MessageKind::browserApprovalProposal).icon),
                         QStringLiteral("Purchase approval"), PurchaseCardRules::statusText(purchase),
                         CardHue::browser(), status == ProposalStatus::applied || rejected, std::nullopt},
                        host));

    body->addWidget(MailCardParts::barredTitle(purchase ? purchase->label : QStringLiteral("Purchase"),
                                               CardHue::browser(), rejected, QStringLiteral("purchaseLabel"), host));
    // An unreadable payload leaves just the heading and the title "Purchase": there is nothing to
    // approve and no button is made.
    if (!purchase)
        return;

    // The total and the site wrap; neither is ever cut.
    auto *totalRow = new QWidget(host);
    totalRow->setObjectName(QStringLiteral("totalRow"));
    auto *totals = new QHBoxLayout(totalRow);
    totals->setContentsMargins(12, 0, 0, 0);
    totals->setSpacing(8);
    // A missing or empty total is left out, and the site takes the whole row.
    if (purchase->total && !purchase->total->isEmpty()) {
        QLabel *total = MailCardParts::selectableText(*purchase->total, AppFont::geist(22, QFont::DemiBold),
                                                      rejected ? AppColor::muted() : AppColor::fg(),
                                                      QStringLiteral("purchaseTotal"), totalRow);
        totals->addWidget(total, 0, Qt::AlignTop);
    }
    QWidget *siteLine = MailCardParts::detailLine(QStringLiteral("globe"), QStringLiteral("on ") + purchase->site,
                                                  AppFont::geist(12), 5, QStringLiteral("siteLine"), totalRow);
    // The labels are found by the names detailLine() gives them, so a rename there has to be
    // followed here.
    siteLine->findChild<QLabel *>(QStringLiteral("detailText"))->setObjectName(QStringLiteral("purchaseSite"));
    // The line stands as tall as the total; its symbol centres with the text rather than riding above it.
    siteLine->layout()->setAlignment(siteLine->findChild<QLabel *>(QStringLiteral("detailSymbol")), Qt::AlignVCenter);
    totals->addWidget(siteLine, 1);
    body->addWidget(totalRow);

    const QString shotId = purchase->screenshotFileId.value_or(QString());
    // The preview is dropped when the message names another file or none. Going from file "a" to
    // "b" makes a new one below; going from "a" to no file leaves no screenshot row.
    if (m_screenshot && m_screenshotId != shotId) {
        release(m_screenshot);
        m_screenshot->deleteLater();
        m_screenshot = nullptr;
    }
    if (!shotId.isEmpty()) {
        auto *shot = new QWidget(host);
        shot->setObjectName(QStringLiteral("screenshotRow"));
        auto *column = new QVBoxLayout(shot);
        column->setContentsMargins(12, 0, 0, 0);
        column->setSpacing(5);
        column->addWidget(textLabel(QStringLiteral("PROOF SCREENSHOT"), trackedMono(9.5, 1.1), AppColor::muted2(),
                                    QStringLiteral("screenshotCaption"), shot));
        if (!m_screenshot) {
            // Kept across redraws so the file is fetched once.
            m_screenshot = new AttachmentPreview(shotId, m_attachments, this); // parent: this until placed
            m_screenshotId = shotId;
            keep(m_screenshot);
        }
        // Adding the preview to the column also makes it a child of the new row, which moves a
        // kept one over from the place it had before.
        column->addWidget(m_screenshot, 0, Qt::AlignLeft);
        body->addWidget(shot);
    }

    // Shown whatever the status is; errorIsNotice() decides only whether it looks like a policy
    // notice or a failure.
    if (purchase->errorMessage) {
        body->addWidget(PurchaseCardRules::errorIsNotice(*purchase)
                            ? CardStatusRow::policyNotice(*purchase->errorMessage, host)
                            : CardStatusRow::failed(*purchase->errorMessage, host));
    }

    // Read once for this drawing: Approve and Retry are made disabled when no approval can start.
    const bool free = canStartApproval();
    auto *row = new QWidget(host);
    row->setObjectName(QStringLiteral("purchaseActions"));
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    const auto addReject = [&](const QString &label) {
        m_reject = makeRejectButton(label, row);
        buttons->addWidget(m_reject);
    };
    switch (PurchaseCardRules::actions(purchase)) {
    case Actions::none:
        break;
    case Actions::approveOrReject:
        m_approve = new CardButton(CardButton::Look::primary, QStringLiteral("Approve purchase"),
                                   CardButton::Symbol{QStringLiteral("checkmark"), 12, 6}, row);
        m_approve->setObjectName(QStringLiteral("approveButton"));
        m_approve->setEnabled(free);
        connect(m_approve, &QAbstractButton::clicked, this, &OneStepProposalCard::approve);
        buttons->addWidget(m_approve);
        addReject(QStringLiteral("Reject"));
        break;
    case Actions::minting:
        buttons->addWidget(CardStatusRow::executing(PurchaseCardRules::mintingText, row));
        break;
    case Actions::waitingForAdmin: {
        buttons->setSpacing(6);
        QWidget *notice = CardStatusRow::policyNotice(OrgPolicyCopy::pendingAdminApproval, row);
        // A wrapping chip asks for a narrow width of its own; it takes the room its one line needs and
        // wraps only in a card too narrow for it.
        auto *noticeText = notice->findChild<QLabel *>(QStringLiteral("statusText"));
        // The order matters: the size hint has to be read while wrapping is off, because only then
        // is it the width of one line. If that is 240, the notice grows to 240 at most, and with
        // wrapping on again it breaks into lines in a narrower row.
        noticeText->setWordWrap(false);
        notice->setMaximumWidth(notice->sizeHint().width());
        noticeText->setWordWrap(true);
        buttons->addWidget(notice, 1);
        auto *again = new PlainTextButton(QStringLiteral("Check again"),
                                          {AppFont::geist(11.5, QFont::Medium), AppColor::fg(), {}, {}, {}, {}}, row);
        again->setObjectName(QStringLiteral("checkAgainButton"));
        connect(again, &QAbstractButton::clicked, this, &PurchaseApprovalCard::checkAgain);
        buttons->addWidget(again);
        m_checkAgain = again;
        break;
    }
    case Actions::adminApproved:
        buttons->setSpacing(6);
        buttons->addWidget(CardStatusRow::applied(PurchaseCardRules::adminApprovedText, row));
        break;
    case Actions::approved:
        buttons->setSpacing(6);
        buttons->addWidget(CardStatusRow::applied(PurchaseCardRules::approvedText, row));
        break;
    case Actions::rejectOnly:
        // Already refused by the admin or the organisation: nothing is left to reject, only to put away.
        addReject(QStringLiteral("Dismiss"));
        break;
    case Actions::retryOrReject:
        m_retry = new CardButton(CardButton::Look::primary, QStringLiteral("Retry"), std::nullopt, row);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        m_retry->setEnabled(free);
        // Retry runs the same approval as the first attempt, for the same message id.
        connect(m_retry, &QAbstractButton::clicked, this, &OneStepProposalCard::approve);
        buttons->addWidget(m_retry);
        addReject(QStringLiteral("Reject"));
        break;
    case Actions::rejectedLine:
        buttons->addWidget(CardStatusRow::rejected(PurchaseCardRules::rejectedText, row));
        break;
    }
    // Takes up the spare width, so the buttons and status lines stay at the left.
    buttons->addStretch();
    body->addWidget(row);
}

} // namespace quillstead
