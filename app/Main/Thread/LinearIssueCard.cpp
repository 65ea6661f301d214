/*
 * Draws one proposed Linear issue as a card and offers to create it, reject it or try again. The
 * constructor names the card and starts the first draw; fill() then reads the payload afresh and
 * stacks the rows from eyebrow to action row. The status in that payload decides how the top of
 * the card looks and is handed on to choose the actions.
 */
#include "app/Main/Thread/LinearIssueCard.h"

#include "app/Main/Thread/CardStatusRows.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace quillstead {

LinearIssueCard::LinearIssueCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : OneStepProposalCard(MessageKind::linearIssueProposal, message, CardHue::linear(), actions,
                          &CardActions::applyLinearIssueProposal, "LinearIssueCard.approve", parent)
{
    setObjectName(QStringLiteral("linearIssueCard"));
    // The first draw starts here because a virtual fill() reached from a base constructor would
    // not dispatch to this class.
    redraw();
}

void LinearIssueCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // Cleared before anything else, so that the early return below leaves no pointer to a button
    // of an earlier draw.
    m_approve = m_reject = m_retry = nullptr;
    const std::optional<LinearIssueProposalPayload> issue = payloadAs<LinearIssueProposalPayload>();
    // An unreadable payload gives no status. An empty optional equals no ProposalStatus, so such a
    // card counts as neither rejected nor applied.
    const std::optional<ProposalStatus> status = issue ? std::optional(issue->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    skin()->setRejected(rejected);
    body->addWidget(
        new CardEyebrow({QString(), QStringLiteral("Linear"), LinearCardRules::statusText(issue), CardHue::linear(),
                         status == ProposalStatus::applied || rejected, BrandGlyph::linear},
                        host));
    body->addWidget(MailCardParts::barredTitle(issue ? issue->title : QStringLiteral("Linear issue"), CardHue::linear(),
                                               rejected, QStringLiteral("linearTitle"), host));
    // Without a payload the card ends at its eyebrow and the generic title: there is no issue to
    // approve, so no buttons are added.
    if (!issue)
        return;

    // The scope and account rows wrap; neither is ever cut.
    QWidget *scope = MailCardParts::detailLine(QStringLiteral("square.grid.2x2"), LinearIssuePlan::scopeLabel(*issue),
                                               AppFont::geist(12), 6, QStringLiteral("scopeRow"), host);
    scope->setContentsMargins(12, 0, 0, 0);
    body->addWidget(scope);
    // A missing description and an empty one are treated alike, so no blank row appears. The left
    // margin of 12 matches the scope and account rows.
    if (issue->description && !issue->description->isEmpty()) {
        auto *description = new LineLimitedText(host);
        description->setObjectName(QStringLiteral("linearDescription"));
        description->setTextFont(AppFont::geist(12));
        description->setColour(AppColor::muted());
        description->setMaximumLines(4);
        description->setText(*issue->description);
        description->setContentsMargins(12, 0, 0, 0);
        body->addWidget(description);
    }
    if (issue->account && !issue->account->isEmpty()) {
        QWidget *account
            = MailCardParts::detailLine(QStringLiteral("person.crop.circle"), QStringLiteral("in ") + *issue->account,
                                        AppFont::geist(12.5), 8, QStringLiteral("accountRow"), host);
        account->setContentsMargins(12, 0, 0, 0);
        body->addWidget(account);
    }
    if (issue->errorMessage)
        body->addWidget(CardStatusRow::failed(*issue->errorMessage, host));

    // Taken as plain strings because the receipt lambda captures them by value and so does not
    // depend on the local payload. A missing address becomes an empty string.
    const QString link = issue->issueUrl.value_or(QString());
    const QString receipt = LinearIssuePlan::appliedLabel(issue->issueIdentifier);
    const ProposalButtons made = addProposalActions(
        body, issue->status,
        [](QWidget *row) {
            return new CardButton(CardButton::Look::primary, QStringLiteral("Create issue"),
                                  CardButton::Symbol{QStringLiteral("checkmark"), 12, 6}, row);
        },
        QStringLiteral("Talking to Linear\u2026"),
        [link, receipt](QWidget *row) {
            return new CardAppliedRow(receipt, externalLink(QStringLiteral("Open in Linear"), link, row), row);
        },
        [this] { approve(); });
    // Kept for the accessors; each draw replaces all three together.
    m_approve = made.approve;
    m_reject = made.reject;
    m_retry = made.retry;
}

} // namespace quillstead
