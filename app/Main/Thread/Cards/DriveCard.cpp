/*
 * Draws one proposed change to Google Drive together with the buttons that decide it. The class
 * adds no state of its own: each fill() reads the payload again and takes the colour, icon and
 * wording from its action. The end of the card is left to addProposalActions(), which gets the
 * proposal's status and two factories, one for the approve button and one for the receipt. The
 * buttons it returns are kept in the inherited fields.
 */
#include "app/Main/Thread/Cards/DriveCard.h"

#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/FileKindNames.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// False for an unreadable payload, so such a card keeps the ordinary Drive colour.
bool isDelete(const std::optional<DriveProposalPayload> &payload)
{
    return payload && payload->action == DriveProposalPayload::Action::delete_;
}

} // namespace

DriveCard::DriveCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : OneStepProposalCard(MessageKind::driveProposal, message, CardHue::drive(), actions, "DriveCard.approve", parent)
{
    setObjectName(QStringLiteral("driveCard"));
    redraw();
}

void DriveCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // Cleared ahead of the early return below, so that a card whose payload can't be read doesn't
    // keep pointing at the buttons of an earlier drawing.
    m_approve = m_reject = m_retry = nullptr;
    const std::optional<DriveProposalPayload> drive = payloadAs<DriveProposalPayload>();
    // Stays empty without a payload. An empty optional equals no status, so the comparisons with
    // rejected and applied are then simply false.
    const std::optional<ProposalStatus> status = drive ? std::optional(drive->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    const QColor accent = isDelete(drive) ? AppColor::dangerFg() : CardHue::drive();
    // Hue and rejected mark are set in each drawing, whatever their value, so nothing of an
    // earlier state stays on the skin.
    skin()->setHue(accent);
    skin()->setRejected(rejected);
    const DriveCardRules::Vocabulary words = drive
        ? DriveCardRules::vocabulary(drive->action)
        : DriveCardRules::Vocabulary{QStringLiteral("Drive"), QStringLiteral("doc"), {}, {}, {}};
    body->addWidget(new CardEyebrow({words.icon, QStringLiteral("Google Drive \u00b7 ") + words.label,
                                     DriveCardRules::statusText(drive), accent,
                                     status == ProposalStatus::applied || rejected, std::nullopt},
                                    host));
    body->addWidget(MailCardParts::barredTitle(drive ? drive->summary : QStringLiteral("Drive mutation"), accent,
                                               rejected, QStringLiteral("driveSummary"), host));
    // With no payload there is no status to act on: the card ends after its generic title and
    // offers no buttons.
    if (!drive)
        return;

    // Account and destination wrap; neither is ever cut.
    auto *details = new QWidget(host);
    details->setObjectName(QStringLiteral("driveDetails"));
    auto *lines = new QVBoxLayout(details);
    lines->setContentsMargins(12, 0, 0, 0);
    lines->setSpacing(4);
    const auto add = [&](const QString &symbol, const QString &text, const QString &name) {
        lines->addWidget(MailCardParts::detailLine(symbol, text, AppFont::geist(12), 6, name, details));
    };
    if (drive->fromAccount && !drive->fromAccount->isEmpty())
        add(QStringLiteral("person.crop.circle"),
            QStringLiteral("in ") + *drive->fromAccount + QStringLiteral("'s Drive"), QStringLiteral("accountLine"));
    // A new folder gets no type line, since the action already says what it is.
    if (drive->mimeType && !drive->mimeType->isEmpty() && drive->action != DriveProposalPayload::Action::createFolder)
        add(QStringLiteral("doc"), FileKindNames::name(*drive->mimeType), QStringLiteral("mimeLine"));
    // A size of zero is treated like a missing one and gets no line.
    if (drive->sizeBytes && *drive->sizeBytes > 0)
        add(QStringLiteral("scalemass"), DriveCardRules::humanSize(*drive->sizeBytes), QStringLiteral("sizeLine"));
    // Only a move shows a destination, even if the payload of another action carries a folder
    // name.
    if (drive->action == DriveProposalPayload::Action::move && drive->destinationFolderName)
        add(QStringLiteral("folder"), QStringLiteral("\u2192 ") + *drive->destinationFolderName,
            QStringLiteral("destinationLine"));
    // Each line above is optional, so the block can end up empty. It is already a child of the
    // skin, and if it were only left out of the layout it would stay behind there as a stray
    // widget.
    if (lines->count() > 0)
        body->addWidget(details);
    else
        delete details;

    if (drive->errorMessage)
        body->addWidget(CardStatusRow::failed(*drive->errorMessage, host));

    // Plain copies for the factories to capture by value, because `drive` and `words` end with
    // this call.
    const bool trash = isDelete(drive);
    const QString link = drive->webViewLink.value_or(QString());
    const QString receipt = words.receipt;
    const ProposalButtons made = addProposalActions(
        body, drive->status,
        [trash](QWidget *row) {
            return trash ? new CardButton(CardButton::Look::danger, QStringLiteral("Delete file"),
                                          CardButton::Symbol{QStringLiteral("trash"), 11, 6}, row)
                         : new CardButton(CardButton::Look::primary, QStringLiteral("Approve"),
                                          CardButton::Symbol{QStringLiteral("checkmark"), 12, 6}, row);
        },
        QStringLiteral("Talking to Drive\u2026"),
        [link, receipt](QWidget *row) {
            return new CardAppliedRow(receipt, externalLink(QStringLiteral("Open in Drive"), link, row), row);
        },
        [this] { approve(); }, drive->answerLost.value_or(false));
    m_approve = made.approve;
    m_reject = made.reject;
    m_retry = made.retry;
}

} // namespace quillstead
