#include "app/Main/Thread/Cards/LinearIssueCard.h"

#include "app/Main/Thread/Cards/CardStatusRows.h"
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
                          "LinearIssueCard.approve", parent)
{
    setObjectName(QStringLiteral("linearIssueCard"));
    redraw();
}

void LinearIssueCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    m_approve = m_reject = m_retry = nullptr;
    const std::optional<LinearIssueProposalPayload> issue = payloadAs<LinearIssueProposalPayload>();
    const std::optional<ProposalStatus> status = issue ? std::optional(issue->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    skin()->setRejected(rejected);
    body->addWidget(
        new CardEyebrow({QString(), QStringLiteral("Linear"), LinearCardRules::statusText(issue), CardHue::linear(),
                         status == ProposalStatus::applied || rejected, BrandGlyph::linear},
                        host));
    // One left edge for every text: the title's bar and the rows' symbols share the gutter before it.
    constexpr int symbolWidth = 14;
    constexpr int symbolGap = 6;
    constexpr int textIndent = symbolWidth + symbolGap;
    body->addWidget(MailCardParts::barredTitle(issue ? issue->title : QStringLiteral("Linear issue"), CardHue::linear(),
                                               rejected, QStringLiteral("linearTitle"), host, textIndent - 2));
    if (!issue)
        return;

    // The scope and account rows wrap; neither is ever cut.
    body->addWidget(MailCardParts::detailLine(QStringLiteral("square.grid.2x2"), LinearIssuePlan::scopeLabel(*issue),
                                              AppFont::geist(12), symbolGap, QStringLiteral("scopeRow"), host,
                                              symbolWidth));
    if (issue->description && !issue->description->isEmpty()) {
        // The text view paints from its own left edge: the holder gives the indent.
        auto *indented = new QWidget(host);
        auto *indent = new QHBoxLayout(indented);
        indent->setContentsMargins(textIndent, 0, 0, 0);
        auto *description = new LineLimitedText(indented);
        description->setObjectName(QStringLiteral("linearDescription"));
        description->setTextFont(AppFont::geist(12));
        description->setColour(AppColor::muted());
        description->setMaximumLines(4);
        description->setText(*issue->description);
        indent->addWidget(description);
        body->addWidget(indented);
    }
    if (issue->account && !issue->account->isEmpty())
        body->addWidget(MailCardParts::detailLine(QStringLiteral("person.crop.circle"),
                                                  QStringLiteral("in ") + *issue->account, AppFont::geist(12.5),
                                                  symbolGap, QStringLiteral("accountRow"), host, symbolWidth));
    if (issue->errorMessage)
        body->addWidget(CardStatusRow::failed(*issue->errorMessage, host));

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
        [this] { approve(); }, issue->answerLost.value_or(false));
    m_approve = made.approve;
    m_reject = made.reject;
    m_retry = made.retry;
}

} // namespace quillstead
