/*
 * Turns a message into the widget its row shows as the body. bodyContent takes the resolved kind,
 * gives an unreadable card its notice, and otherwise calls the factory stored under that kind's
 * number in a table built once on first use. The factories only pick what each card needs out of
 * MessageBodyInputs, and text goes back to the row through its callbacks. A factory may answer
 * null, which means the message has no body. SteeringChipRow, at the end, is the one body widget
 * implemented here: a capsule button that opens and closes a panel with the whole text.
 */
#include "app/Main/Thread/MessageBodyDispatch.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardAccessibleContext.h"
#include "app/Main/Thread/Cards/DraftCard.h"
#include "app/Main/Thread/Cards/EmailCard.h"
#include "app/Main/Thread/Cards/ExternalReplyCard.h"
#include "app/Main/Thread/Cards/GmailModifyCard.h"
#include "app/Main/Thread/Cards/ReplyTargetPickerCard.h"
#include "app/Main/Thread/Cards/SentPill.h"
#include "app/Main/Thread/Cards/SlackCard.h"
#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "app/Main/Thread/ThreadViewParts.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Transport/SteeringMessage.h"
#include "core/Services/Coding/WireEnum.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

namespace MessageBodyDispatch {

// The hue is handed out as a function, not a colour, so a caller calls look.hue() when it draws.
// Members left out of a return keep their defaults: no band and no brand glyph.
KindLook lookOf(MessageKind kind)
{
    // The symbol each kind's own card heads with, so its placeholder and its unreadable notice read as
    // the same card; a card whose symbol follows its payload (Drive, a reply) heads with it otherwise.
    switch (kind) {
    case MessageKind::draft:
        return {"sparkles", CardHue::draft};
    case MessageKind::emailProposal:
    case MessageKind::gmailModifyProposal:
        return {"envelope", CardHue::email};
    case MessageKind::slackProposal:
        return {"number", CardHue::slack};
    case MessageKind::externalReply:
        return {"message", CardHue::slack};
    case MessageKind::replyTargetPicker:
        return {"questionmark.circle", CardHue::task};
    case MessageKind::calendarProposal:
    case MessageKind::calendarEventsView:
        return {"calendar", CardHue::calendar};
    case MessageKind::cronProposal:
        return {"arrow.triangle.2.circlepath", CardHue::cron};
    case MessageKind::reminderProposal:
        return {"bell.badge", CardHue::reminder};
    case MessageKind::driveProposal:
        return {"doc", CardHue::drive};
    case MessageKind::saveSkillProposal:
        return {"wand.and.stars", CardHue::skill, true};
    case MessageKind::connectIntegration:
        return {"link.badge.plus", CardHue::integration, true};
    case MessageKind::integrationWrite:
        return {"bolt.horizontal", CardHue::integration, true};
    // The false is spelled out only to reach brand, the member after banded. The "flag" symbol is
    // still needed, as placeholderCard reads the icon and never the brand.
    case MessageKind::linearIssueProposal:
        return {"flag", CardHue::linear, false, BrandGlyph::linear};
    case MessageKind::browserHandoffProposal:
        return {"hand.raised", CardHue::browser};
    case MessageKind::browserApprovalProposal:
        return {"creditcard", CardHue::browser};
    case MessageKind::vaultRequestProposal:
        return {"lock.shield", CardHue::browser, true};
    case MessageKind::approvalRequest:
        return {"checkmark.seal", CardHue::task, true};
    case MessageKind::delegationLink:
        return {"sparkles", CardHue::draft};
    case MessageKind::taskResult:
        return {"sparkles", CardHue::task};
    case MessageKind::contextGather:
        return {"sparkles", AppColor::accent};
    // These four kinds share the look that a number outside the enum gets below.
    case MessageKind::text:
    case MessageKind::sent:
    case MessageKind::catchupDraft:
    case MessageKind::personalTask:
        return {"checklist", CardHue::task};
    }
    // A number no kind has (a cast from outside the enum).
    return {"checklist", CardHue::task};
}

// Drops everything but the message, so that placeholderCard fits the Factory signature.
QWidget *placeholder(const MessageBodyInputs &in, QWidget *parent)
{
    return placeholderCard(in.message, parent);
}

namespace {

QWidget *text(const MessageBodyInputs &in, QWidget *parent)
{
    // Both conditions count: the same words from the assistant stay ordinary text.
    if (in.message.role == MessageRole::user && SteeringMessage::isResume(in.message.body))
        return new SteeringChipRow(in.message.body, parent); // parent: the caller's
    // The row builds this one itself, because it keeps pointers to the working block and the text
    // views inside.
    return in.textBody(parent);
}

QWidget *draft(const MessageBodyInputs &in, QWidget *parent)
{
    return new DraftCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *email(const MessageBodyInputs &in, QWidget *parent)
{
    return new EmailCard(in.message, in.cards, in.cardServices, parent); // parent: the caller's
}

QWidget *slack(const MessageBodyInputs &in, QWidget *parent)
{
    return new SlackCard(in.message, in.cards, in.cardServices, parent); // parent: the caller's
}

QWidget *replyTargetPicker(const MessageBodyInputs &in, QWidget *parent)
{
    return new ReplyTargetPickerCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *gmailModify(const MessageBodyInputs &in, QWidget *parent)
{
    return new GmailModifyCard(in.message, in.cards, parent); // parent: the caller's
}

QWidget *sent(const MessageBodyInputs &in, QWidget *parent)
{
    return new SentPill(in.message, parent); // parent: the caller's
}

QWidget *externalReply(const MessageBodyInputs &in, QWidget *parent)
{
    // Takes the thread as well as the message, and no CardActions.
    return new ExternalReplyCard(in.message, in.thread, parent); // parent: the caller's
}

QWidget *catchupDraft(const MessageBodyInputs &in, QWidget *parent)
{
    // Null travels back through bodyContent and makes the row hide its body holder. Only a truly
    // empty body counts: one made of spaces still gets a bubble.
    if (in.message.body.isEmpty())
        return nullptr;
    return in.textBubble(in.message.body, parent);
}

// Each entry's index is the number of its MessageKind, so a kind stored here must be below
// kindCount. A new kind past 25 needs kindCount raised along with it.
std::array<Factory, kindCount> makeTable()
{
    // Left null, a kind with neither a view nor a place in placeholderKinds fails the dispatch test.
    std::array<Factory, kindCount> table{};
    // Before the views: a kind listed here that has a view too shows its view, and the test names it.
    for (MessageKind kind : placeholderKinds)
        table[std::size_t(kind)] = &placeholder;
    table[std::size_t(MessageKind::text)] = &text;
    table[std::size_t(MessageKind::draft)] = &draft;
    table[std::size_t(MessageKind::emailProposal)] = &email;
    table[std::size_t(MessageKind::gmailModifyProposal)] = &gmailModify;
    table[std::size_t(MessageKind::slackProposal)] = &slack;
    table[std::size_t(MessageKind::replyTargetPicker)] = &replyTargetPicker;
    table[std::size_t(MessageKind::sent)] = &sent;
    table[std::size_t(MessageKind::externalReply)] = &externalReply;
    table[std::size_t(MessageKind::catchupDraft)] = &catchupDraft;
    // These two write into the same table after the entries above, so for a kind set in both
    // places theirs would be the one that stays.
    addScheduleCards(table);
    addApprovalCards(table);
    return table;
}

} // namespace

const std::array<Factory, kindCount> &factories()
{
    // A local static is built by the first call and kept until the program ends, so the returned
    // reference stays valid.
    static const std::array<Factory, kindCount> table = makeTable();
    return table;
}

// The result belongs to parent. The table entry is called without a null check, so every kind a
// message can resolve to must have a factory; at() throws for a number of kindCount or more.
QWidget *bodyContent(const MessageBodyInputs &inputs, QWidget *parent)
{
    // Asked before the table, so that no card is built from a payload it cannot read.
    if (UnreadableCardNotice::replacesCard(inputs.message))
        return new UnreadableCardNotice(inputs.message.resolvedKind(), parent); // parent: the caller's
    QWidget *content = factories().at(std::size_t(inputs.message.resolvedKind()))(inputs, parent);
    // A null body is a normal answer and has nothing to describe to a screen reader.
    if (content)
        CardAccessibleContext::follow(*content, CardAccessibleContext::of(inputs.message),
                                      CardAccessibleContext::fieldsOf(inputs.message));
    return content;
}

// Tries the most specific source first: the status the kind's own payload defines, then a status
// at the payload's top level. With neither, a payload that decodes for its kind reads "received",
// and one that does not reads "unreadable payload".
QString payloadStatusText(const ChatMessage &message)
{
    // Must come first, as the lookups below dereference the payload.
    if (!message.payload)
        return QStringLiteral("no payload");
    const MessageKind kind = message.resolvedKind();
    if (const auto status = ProposalPayloadKinds::proposalStatus(kind, *message.payload))
        return rawValue(*status);
    if (const auto status = ProposalPayloadKinds::topLevelStatus(*message.payload))
        return rawValue(*status);
    return ProposalPayloadKinds::decode(kind, *message.payload) ? QStringLiteral("received")
                                                                : QStringLiteral("unreadable payload");
}

QWidget *placeholderCard(const ChatMessage &message, QWidget *parent)
{
    const MessageKind kind = message.resolvedKind();
    const KindLook look = lookOf(kind);
    auto *card = new CardSkin(CardSkin::Kind::a, look.hue(), parent); // parent: the caller's
    card->setObjectName(QStringLiteral("placeholderCard"));
    const QString status = payloadStatusText(message);
    // The last value is true for every status except "pending", so also for "received", "no
    // payload" and "unreadable payload".
    card->body()->addWidget(new CardEyebrow(
        {QString::fromLatin1(look.icon), rawValue(kind), status, look.hue(), status != QStringLiteral("pending")},
        card));
    auto *note = textLabel(QStringLiteral("This card arrives with a later version."), AppFont::geist(12),
                           AppColor::muted(), QStringLiteral("placeholderNote"), card);
    note->setWordWrap(true);
    card->body()->addWidget(note);
    card->setRejected(status == QStringLiteral("rejected"));
    return card;
}

} // namespace MessageBodyDispatch

// Builds the closed state directly: panel hidden, chevron pointing right, chip on the right. That
// has to match what setExpanded(false) sets, since it is not called here.
SteeringChipRow::SteeringChipRow(const QString &body, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("steeringChipRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_chip = new CapsuleButton(this); // parent: this
    m_chip->setObjectName(QStringLiteral("steeringChip"));
    m_chip->setCursor(Qt::PointingHandCursor);
    m_chip->setAccessibleName(SteeringMessage::chipLine(body));
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(10, 5, 10, 5);
    chipRow->setSpacing(6);
    auto *icon = textLabel(SymbolGlyphs::text(u"arrow.triangle.2.circlepath"), SymbolGlyphs::font(10),
                           AppColor::muted(), QStringLiteral("steeringIcon"), m_chip);
    m_chipLabel = textLabel(SteeringMessage::chipLine(body), AppFont::geist(11.5), AppColor::muted(),
                            QStringLiteral("steeringChipText"), m_chip);
    m_chevron = textLabel(SymbolGlyphs::text(u"chevron.right"), SymbolGlyphs::font(8), AppColor::muted(),
                          QStringLiteral("steeringChevron"), m_chip);
    // The labels cover the button, so mouse events pass through them and a press on the icon or
    // the words lands on the chip.
    for (QLabel *label : {icon, m_chipLabel, m_chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipRow->addWidget(icon);
    chipRow->addWidget(m_chipLabel);
    chipRow->addWidget(m_chevron);
    // Measured once the three labels are in the layout; any earlier, the hint would leave some of
    // them out.
    m_chip->setMinimumSize(chipRow->sizeHint());
    layout->addWidget(m_chip, 0, Qt::AlignRight);

    m_panel = textLabel(body, AppFont::geistMono(10.5), AppColor::fgSoft(), QStringLiteral("steeringPanel"), this);
    m_panel->setWordWrap(true);
    // MessageCopyText has no text for a resume message, so selecting it here is the way to copy
    // it.
    m_panel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_panel->setContentsMargins(10, 10, 10, 10);
    setGround(m_panel, AppColor::soft());
    m_panel->hide();
    layout->addWidget(m_panel);

    connect(m_chip, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
}

bool SteeringChipRow::isExpanded() const
{
    // isHidden and not isVisible: the latter is also false while the row itself is not on screen,
    // which would make an open panel read as closed.
    return !m_panel->isHidden();
}

// Keeps panel, chevron and alignment in step; setting the same state twice changes nothing.
void SteeringChipRow::setExpanded(bool expanded)
{
    m_panel->setVisible(expanded);
    m_chevron->setText(SymbolGlyphs::text(expanded ? u"chevron.down" : u"chevron.right"));
    // The cast holds because the constructor gives this widget a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Open, the chip moves to the left, above the start of the panel's text; closed, it returns to
    // the right.
    layout->setAlignment(m_chip, expanded ? Qt::AlignLeft : Qt::AlignRight);
}

QString SteeringChipRow::chipText() const
{
    return m_chipLabel->text();
}

} // namespace quillstead
