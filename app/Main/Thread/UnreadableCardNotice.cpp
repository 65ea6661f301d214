#include "app/Main/Thread/UnreadableCardNotice.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

QString UnreadableCardCopy::kindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::calendarProposal:
        return QStringLiteral("Calendar event");
    case MessageKind::calendarEventsView:
        return QStringLiteral("Calendar");
    case MessageKind::cronProposal:
        return QStringLiteral("Scheduled helper");
    case MessageKind::reminderProposal:
        return QStringLiteral("Reminder");
    case MessageKind::emailProposal:
        return QStringLiteral("Email");
    case MessageKind::slackProposal:
        return QStringLiteral("Slack message");
    case MessageKind::replyTargetPicker:
        return QStringLiteral("Which thread?");
    case MessageKind::saveSkillProposal:
        return QStringLiteral("Save as skill");
    case MessageKind::driveProposal:
        return QStringLiteral("Google Drive");
    case MessageKind::personalTask:
        return QStringLiteral("Task");
    case MessageKind::connectIntegration:
        return QStringLiteral("Connect integration");
    case MessageKind::integrationWrite:
        return QStringLiteral("Integration write");
    case MessageKind::gmailModifyProposal:
        return QStringLiteral("Gmail change");
    case MessageKind::linearIssueProposal:
        return QStringLiteral("Linear issue");
    case MessageKind::browserHandoffProposal:
        return QStringLiteral("Browser");
    case MessageKind::browserApprovalProposal:
        return QStringLiteral("Purchase approval");
    case MessageKind::vaultRequestProposal:
        return QStringLiteral("Login request");
    case MessageKind::approvalRequest:
        return QStringLiteral("Approval");
    case MessageKind::contextGather:
        return QStringLiteral("Getting to know you");
    case MessageKind::draft:
        return QStringLiteral("Draft");
    case MessageKind::taskResult:
        return QStringLiteral("Result");
    case MessageKind::delegationLink:
        return QStringLiteral("Delegation");
    case MessageKind::sent:
        return QStringLiteral("Sent message");
    case MessageKind::externalReply:
        return QStringLiteral("Reply");
    case MessageKind::catchupDraft:
        return QStringLiteral("Catch-up draft");
    case MessageKind::text:
        break;
    }
    return QStringLiteral("Message");
}

bool UnreadableCardNotice::replacesCard(const ChatMessage &message)
{
    switch (message.resolvedKind()) {
    case MessageKind::text:
    case MessageKind::catchupDraft:
    case MessageKind::draft:
    case MessageKind::taskResult:
    case MessageKind::delegationLink:
    case MessageKind::sent:
    case MessageKind::externalReply:
    case MessageKind::contextGather:
        return false;
    default:
        break;
    }
    return !ProposalPayloadKinds::decode(message);
}

UnreadableCardNotice::UnreadableCardNotice(MessageKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("unreadableCardNotice"));
    const MessageBodyDispatch::KindLook look = MessageBodyDispatch::lookOf(kind);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardSkin(CardSkin::Kind::a, look.hue(), this);
    layout->addWidget(card);
    card->body()->addWidget(new CardEyebrow(
        {QString::fromLatin1(look.icon), UnreadableCardCopy::kindName(kind), std::nullopt, look.hue(), false}, card));
    QLabel *sentence = textLabel(UnreadableCardCopy::sentence, AppFont::geist(12.5), AppColor::fgSoft(),
                                 QStringLiteral("unreadableSentence"), card);
    sentence->setWordWrap(true);
    card->body()->addWidget(sentence);
}

} // namespace quillstead
