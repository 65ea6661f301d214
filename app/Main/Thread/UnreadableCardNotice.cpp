/*
 * Decides whether a message's card has to give way to a plain notice and builds that notice: a
 * card frame with the kind's icon, name and hue above one fixed sentence. The check and the widget
 * are separate, so a caller asks replacesCard first and then constructs the notice from the
 * message kind.
 */
#include "app/Main/Thread/UnreadableCardNotice.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/ApprovalRequestItems.h"
#include "app/Main/Thread/DecodedPayloads.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

QString UnreadableCardCopy::kindName(MessageKind kind)
{
    const CardKindTable::Entry *card = CardKindTable::find(kind);
    return card ? card->name : QStringLiteral("Message");
}

// Kinds that are not cards are never replaced, while a card without a payload always is. An
// approval request is tested only for whether its item list can be read, so one bad item does not
// replace the whole batch.
bool UnreadableCardNotice::replacesCard(const ChatMessage &message)
{
    const MessageKind kind = message.resolvedKind();
    if (!CardKindTable::isCard(kind))
        return false;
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
