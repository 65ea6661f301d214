/*
 * Shows a delegated thread as one large button, with the message body below it when a bubble
 * factory is given. DelegationLinkBody looks up the linked thread through the card actions,
 * compares it with the one last shown and passes a change to DelegationLinkCard::update(), which
 * rebuilds the content. A click travels back as openThreadRequested and selects the thread. The
 * card tells three cases apart: thread found, thread named but not in the list, and payload
 * unreadable. Only the first is clickable.
 */
#include "app/Main/Thread/Cards/DelegationLinkCard.h"

#include "app/Main/Design/AvatarView.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/ScheduleCardParts.h"
#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quillstead {

DelegationLinkCard::DelegationLinkCard(const ChatMessage &message,
                                       const std::optional<DelegationLinkRules::LinkedThread> &linked, QWidget *parent)
    : QAbstractButton(parent)
    , m_message(message)
    , m_linked(linked)
    , m_skin(new CardSkin(CardSkin::Kind::a, CardHue::draft(), this))
{
    setObjectName(QStringLiteral("delegationLinkCard"));
    // The skin covers the whole button and would otherwise receive the mouse events itself. With
    // this attribute they reach the button below; rebuild() sets it on the content too.
    m_skin->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_skin->body()->setSpacing(10);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Both are needed: the id comes from the payload, while m_linked tells that the thread was
        // found. The id is read at click time, so it belongs to the current message.
        if (const std::optional<QString> id = linkedThreadId(); id && m_linked)
            Q_EMIT openThreadRequested(*id);
    });
    rebuild();
}

void DelegationLinkCard::update(const ChatMessage &message,
                                const std::optional<DelegationLinkRules::LinkedThread> &linked)
{
    m_message = message;
    m_linked = linked;
    rebuild();
}

std::optional<QString> DelegationLinkCard::linkedThreadId() const
{
    if (const auto payload = cardPayload<DelegationLinkPayload>(m_message))
        return payload->linkedThreadId;
    return std::nullopt;
}

void DelegationLinkCard::rebuild()
{
    // deleteLater() waits for the event loop, so the old content is hidden at once; until it is
    // gone it would otherwise be seen and take up room beside the new one.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const std::optional<DelegationLinkPayload> payload = cardPayload<DelegationLinkPayload>(m_message);
    // A payload that names a thread the view model does not know counts as no linked thread.
    const std::optional<DelegationLinkRules::LinkedThread> linked = payload ? m_linked : std::nullopt;
    // A disabled button emits no clicked signal, so a card without a linked thread cannot be
    // opened.
    setEnabled(linked.has_value());

    m_content = new QWidget(m_skin);
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Unreadable details name no thread: any status would be a guess.
    const std::optional<QString> status
        = payload ? std::optional<QString>(DelegationLinkRules::statusText(linked)) : std::nullopt;
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        new CardEyebrow({QStringLiteral("sparkles"), QStringLiteral("Delegation"), status, CardHue::draft(), false},
                        m_content),
        1);
    QFont arrowFont = SymbolGlyphs::font(10);
    arrowFont.setWeight(QFont::DemiBold);
    if (linked)
        header->addWidget(textLabel(SymbolGlyphs::text(u"arrow.up.right"), arrowFont, AppColor::muted2(),
                                    QStringLiteral("delegationArrow"), m_content));
    column->addLayout(header);

    if (payload) {
        auto *channelRow = new QHBoxLayout;
        channelRow->setSpacing(8);
        auto *avatarBox = new QWidget(m_content);
        avatarBox->setFixedSize(30, 30);
        auto *avatar = new AvatarView(payload->recipient, payload->channel, 22, false, AppColor::bgElev(), avatarBox);
        avatar->move(0, 0);
        channelRow->addWidget(avatarBox);
        channelRow->addWidget(textLabel(payload->recipient, AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                        QStringLiteral("delegationRecipient"), m_content));
        channelRow->addWidget(textLabel(QStringLiteral("\u00B7"), AppFont::geist(13), AppColor::muted2(),
                                        QStringLiteral("dot"), m_content));
        channelRow->addWidget(textLabel(ChannelColor::name(payload->channel), AppFont::geist(13), AppColor::muted(),
                                        QStringLiteral("delegationChannel"), m_content));
        channelRow->addStretch();
        column->addLayout(channelRow);
    }

    // An unreadable payload has no preview of its own, so the plain message body stands in for it.
    auto *preview = new BarredText(payload ? payload->preview : m_message.body, AppFont::geist(13.5),
                                   AppColor::fgSoft(), CardHue::draft(), 3, m_content);
    preview->setObjectName(QStringLiteral("delegationPreview"));
    column->addWidget(preview);

    auto *footer = new QHBoxLayout;
    // The order of the tests matters: linked implies a readable payload, so the second branch
    // means a thread that was named but not found, and the last one a payload that could not be
    // read.
    if (linked) {
        footer->addWidget(textLabel(QStringLiteral("View thread"), AppFont::geist(11.5, QFont::Medium),
                                    AppColor::accentInk(), QStringLiteral("delegationViewThread"), m_content));
        footer->addWidget(textLabel(SymbolGlyphs::text(u"arrow.right"), arrowFont, AppColor::accentInk(),
                                    QStringLiteral("delegationViewArrow"), m_content));
    } else if (payload) {
        footer->addWidget(textLabel(QStringLiteral("This thread isn't on this computer any more."),
                                    AppFont::geist(11.5), AppColor::muted(), QStringLiteral("delegationMissing"),
                                    m_content));
    } else {
        QLabel *notice = textLabel(UnreadableCardCopy::sentence, AppFont::geist(11.5), AppColor::muted(),
                                   QStringLiteral("delegationUnreadable"), m_content);
        notice->setWordWrap(true);
        footer->addWidget(notice, 1);
    }
    footer->addStretch();
    if (const std::optional<QString> badge = DelegationLinkRules::badgeText(linked))
        footer->addWidget(textLabel(badge->toUpper(), trackedMono(9.5, 0.4), AppColor::muted2(),
                                    QStringLiteral("delegationBadge"), m_content));
    column->addLayout(footer);
    m_skin->body()->addWidget(m_content);

    // Dereferencing the status is sound here because it is set exactly when the payload is. For a
    // recipient Sam with a linked thread the name reads "Delegation to Sam, ", then the status,
    // then ", view thread".
    setAccessibleName(payload ? QStringLiteral("Delegation to ") + payload->recipient + QStringLiteral(", ") + *status
                              + (linked ? QStringLiteral(", view thread") : QString())
                              : QStringLiteral("Delegation, ") + UnreadableCardCopy::sentence);
    // The size hints are forwarded from the skin and the button has no layout of its own, so the
    // surrounding layout has to be told that they may have changed.
    updateGeometry();
}

QSize DelegationLinkCard::sizeHint() const
{
    return m_skin->sizeHint();
}

QSize DelegationLinkCard::minimumSizeHint() const
{
    return m_skin->minimumSizeHint();
}

// Forwarded together with heightForWidth(): a layout asks for the height at a given width only if
// this answers true, and wrapped text needs that height.
bool DelegationLinkCard::hasHeightForWidth() const
{
    return m_skin->hasHeightForWidth();
}

int DelegationLinkCard::heightForWidth(int width) const
{
    return m_skin->heightForWidth(width);
}

// QAbstractButton leaves paintEvent() pure virtual, so an override is required. It is empty
// because the skin and its children do the drawing.
void DelegationLinkCard::paintEvent(QPaintEvent *) { }

void DelegationLinkCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // No layout places the skin, so it is fitted to the button by hand at each resize.
    m_skin->setGeometry(rect());
}

// Members are initialised in the order of their declaration, so m_linked has to be declared before
// m_card, which is built from it. The bubble argument is moved from, hence the body uses m_bubble.
DelegationLinkBody::DelegationLinkBody(const ChatMessage &message, CardActions *actions, Bubble bubble, QWidget *parent)
    : MessageCard(MessageKind::delegationLink, parent)
    , m_message(message)
    , m_linked(linkedThread(message, actions))
    , m_actions(actions)
    , m_bubble(std::move(bubble))
    , m_card(new DelegationLinkCard(message, m_linked, this))
{
    setObjectName(QStringLiteral("delegationStack"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_card);
    // Both an empty factory and an empty body mean no bubble; setMessage() applies the same test.
    if (m_bubble && !message.body.isEmpty()) {
        m_bodyBubble = m_bubble(message.body, this);
        layout->addWidget(m_bodyBubble);
    }
    if (actions) {
        connect(actions, &CardActions::threadsChanged, this, [this] { refresh(false); });
        connect(actions, &CardActions::threadMessagesChanged, this, [this](const QString &threadId) {
            const std::optional<DelegationLinkPayload> payload = cardPayload<DelegationLinkPayload>(m_message);
            // The signal fires for other threads as well. Just the one this message names can
            // alter the card, so the rest are dropped before the lookup.
            if (payload && threadId == payload->linkedThreadId)
                refresh(false);
        });
        // The actions object may be destroyed before this card, so the handler keeps a guarded
        // pointer and a late click then does nothing.
        const QPointer<CardActions> chat(actions);
        connect(m_card, &DelegationLinkCard::openThreadRequested, this, [chat](const QString &threadId) {
            if (chat)
                chat->selectThread(threadId);
        });
    }
}

void DelegationLinkBody::setMessage(const ChatMessage &message, const ChatSession &)
{
    // Compared before m_message is overwritten; afterwards the two bodies would be equal and the
    // bubble would never be replaced.
    const bool bodyChanged = message.body != m_message.body;
    m_message = message;
    if (bodyChanged) {
        if (m_bodyBubble) {
            m_bodyBubble->hide();
            m_bodyBubble->deleteLater();
            m_bodyBubble = nullptr;
        }
        if (m_bubble && !message.body.isEmpty()) {
            m_bodyBubble = m_bubble(message.body, this);
            // Appending puts the new bubble below the card again, as in the constructor.
            layout()->addWidget(m_bodyBubble);
        }
    }
    // Forced, because preview, recipient or channel may differ while the linked thread is still
    // the same.
    refresh(true);
}

void DelegationLinkBody::refresh(bool messageChanged)
{
    // Every change of the linked thread and of the thread list lands here: redraw only when what the
    // card shows changed.
    std::optional<DelegationLinkRules::LinkedThread> linked = linkedThread(m_message, m_actions);
    // What is compared is the thread's status and the kind of its last message. Another message of
    // the same kind with the status unchanged gives an equal value, so the card is left alone and
    // its content is not rebuilt.
    if (!messageChanged && linked == m_linked)
        return;
    m_linked = std::move(linked);
    m_card->update(m_message, m_linked);
}

// Static and free of member access, so the constructor can call it in the initialiser list while
// the object is still being built.
std::optional<DelegationLinkRules::LinkedThread> DelegationLinkBody::linkedThread(const ChatMessage &message,
                                                                                  const CardActions *actions)
{
    const std::optional<DelegationLinkPayload> payload = cardPayload<DelegationLinkPayload>(message);
    if (!payload || !actions)
        return std::nullopt;
    for (const ChatSession &thread : actions->threads()) {
        if (thread.id != payload->linkedThreadId)
            continue;
        // The kind stays empty for a thread without messages; such a thread still counts as
        // linked.
        DelegationLinkRules::LinkedThread linked{thread.status, std::nullopt};
        const QList<ChatMessage> messages = actions->messages(thread.id);
        if (!messages.isEmpty())
            linked.lastMessageKind = messages.last().resolvedKind();
        return linked;
    }
    // The payload names a thread that is not in the list: the card then says that it is no longer
    // on this computer.
    return std::nullopt;
}

} // namespace quillstead
