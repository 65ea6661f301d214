#include "app/Main/Thread/Cards/UnreadableCardNotice.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/ApprovalRequestItems.h"
#include "app/Main/Thread/Cards/DecodedPayloads.h"
#include "app/Main/Thread/Cards/GmailModifyCard.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

#include <optional>
#include <type_traits>
#include <variant>

namespace quillstead {

QString UnreadableCardCopy::kindName(MessageKind kind)
{
    if (const CardKindTable::Entry *card = CardKindTable::find(kind))
        return card->name;
    switch (kind) {
    case MessageKind::draft:
        return CardKind<DraftPayload>::name();
    case MessageKind::taskResult:
        return QStringLiteral("Task result");
    case MessageKind::sent:
        return QStringLiteral("Delivery");
    case MessageKind::externalReply:
        return QStringLiteral("Reply");
    case MessageKind::delegationLink:
        return QStringLiteral("Delegation");
    default:
        return QStringLiteral("Message");
    }
}

namespace {

// The word a card of each kind heads with when its payload cannot be read: a kind without its
// overload here does not compile.
QString headerOf(std::type_identity<GmailModifyProposalPayload>)
{
    return GmailModifyCard::header;
}

QString headerOf(std::type_identity<IntegrationWritePayload>)
{
    return IntegrationWriteCardRules::headerLabel(std::nullopt);
}

// The word each of these cards heads with, whatever its payload says.
QString headerOf(std::type_identity<SlackProposalPayload>)
{
    return QStringLiteral("Slack");
}

QString headerOf(std::type_identity<LinearIssueProposalPayload>)
{
    return QStringLiteral("Linear");
}

// A login request heads with its site; one that cannot be read names the login instead, as its card
// does.
QString headerOf(std::type_identity<VaultRequestProposalPayload>)
{
    return QStringLiteral("Vault \u00b7 Login");
}

// These head with the kind's name.
using NameHeadedCards
    = std::variant<CalendarProposalPayload, CronProposalPayload, ReminderProposalPayload, EmailProposalPayload,
                   BrowserHandoffProposalPayload, BrowserApprovalProposalPayload, DriveProposalPayload,
                   ConnectIntegrationPayload, ApprovalRequestPayload, ReplyTargetPickerPayload,
                   CalendarEventsViewPayload, SaveSkillProposalPayload, PersonalTaskPayload>;

template <typename P>
concept HeadsWithItsName = isCardKind<P, NameHeadedCards>;

template <HeadsWithItsName P>
QString headerOf(std::type_identity<P>)
{
    return CardKind<P>::name();
}

template <std::size_t I = 0>
std::optional<QString> cardHeader(MessageKind kind)
{
    if constexpr (I == std::variant_size_v<CardKinds>) {
        return std::nullopt;
    } else {
        using P = std::variant_alternative_t<I, CardKinds>;
        if (kind == CardKind<P>::kind)
            return headerOf(std::type_identity<P>());
        return cardHeader<I + 1>(kind);
    }
}

} // namespace

QString UnreadableCardCopy::headerLabel(MessageKind kind)
{
    if (std::optional<QString> header = cardHeader(kind))
        return *header;
    return kindName(kind);
}

namespace {

bool showsTheMessageItself(MessageKind kind)
{
    switch (kind) {
    case MessageKind::draft:
    case MessageKind::taskResult:
    case MessageKind::sent:
    case MessageKind::externalReply:
    case MessageKind::delegationLink:
        return true;
    default:
        return false;
    }
}

} // namespace

bool UnreadableCardNotice::replacesCard(const ChatMessage &message)
{
    const MessageKind kind = message.resolvedKind();
    if (!CardKindTable::isCard(kind)) {
        if (!showsTheMessageItself(kind))
            return false;
        // Such a card stands on the message's own text; without it and a payload it would be a
        // header over nothing, or a delivery nobody can name.
        // Read through the shared decode, which the card then reads from.
        return message.body.trimmed().isEmpty() && (!message.payload || !DecodedPayloads::of(kind, *message.payload));
    }
    if (!message.payload)
        return true;
    // A batch is read item by item as its rows are built.
    if (kind == MessageKind::approvalRequest)
        return !ApprovalRequestItems::of(*message.payload);
    return !DecodedPayloads::of(kind, *message.payload);
}

UnreadableCardNotice::UnreadableCardNotice(MessageKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("unreadableCardNotice"));
    const MessageBodyDispatch::KindLook look = MessageBodyDispatch::lookOf(kind);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardSkin(look.banded ? CardSkin::Kind::b : CardSkin::Kind::a, look.hue(), this);
    layout->addWidget(card);
    const CardEyebrow::Content head{look.brand ? QString() : QString::fromLatin1(look.icon),
                                    UnreadableCardCopy::headerLabel(kind),
                                    std::nullopt,
                                    look.hue(),
                                    false,
                                    look.brand};
    if (look.banded)
        card->body()->addWidget(new CardBandHeader(head, card));
    else
        card->body()->addWidget(new CardEyebrow(head, card));
    QLabel *sentence = textLabel(UnreadableCardCopy::sentence, AppFont::geist(12.5), AppColor::fgSoft(),
                                 QStringLiteral("unreadableSentence"), card);
    sentence->setWordWrap(true);
    // A banded card's body sets its own inset under the band, as the card's content does.
    if (look.banded)
        sentence->setContentsMargins(15, 13, 15, 15);
    card->body()->addWidget(sentence);
}

} // namespace quillstead
