/*
 * Works out the spoken name of a thread card and spreads it over the card's buttons. `of` decodes
 * a message's payload and picks a `subjectOf` overload by its type; `follow` stores the resulting
 * text as a property on the card, and `describeButtons` reads it back from there. An event filter
 * repeats that step when the card is laid out or shown. The same property marks a widget as a card
 * for `cardIn`.
 */
#include "app/Main/Thread/CardAccessibleContext.h"

#include "app/Main/Thread/DecodedPayloads.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "ui/AccessibleNames.h"
#include "ui/RoleAccessible.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

namespace quillstead::CardAccessibleContext {

namespace {

constexpr char contextProperty[] = "quillsteadCardContext";
// Holds what a button said of itself before the context was put in front.
constexpr char describedProperty[] = "quillsteadDescribedByCard";

QString joined(const QString &kind, const QString &subject)
{
    // Line breaks and runs of spaces become single spaces, so a multi-line subject is read as one
    // line; a blank one leaves the kind alone.
    const QString trimmed = subject.simplified();
    return trimmed.isEmpty() ? kind : QStringLiteral("%1: %2").arg(kind, trimmed);
}

QString addressed(const QString &kind, const QString &recipient)
{
    const QString trimmed = recipient.simplified();
    return trimmed.isEmpty() ? kind : QStringLiteral("%1 to %2").arg(kind, trimmed);
}

QString firstOf(const QString &preferred, const QString &fallback)
{
    // Trimming serves the test only; the preferred text is returned as it came.
    return preferred.trimmed().isEmpty() ? fallback : preferred;
}

// Kinds whose payload names nothing more than the kind itself.
template <typename Payload>
QString subjectOf(const Payload &)
{
    // The non-template overloads below win for their exact types, so a payload type without one
    // lands here and `of` falls back to the kind's name.
    return {};
}

QString subjectOf(const EmailProposalPayload &email)
{
    // With name "Sam" and subject "Lunch" this gives "Email to Sam: Lunch"; without a name the
    // address stands in, and with neither name, address nor subject it is just "Email".
    return joined(addressed(QStringLiteral("Email"), firstOf(email.to.displayName, email.to.address)), email.subject);
}

QString subjectOf(const SlackProposalPayload &slack)
{
    return addressed(CardKind<SlackProposalPayload>::name(), firstOf(slack.displayName, slack.target));
}

QString subjectOf(const DraftPayload &draft)
{
    return addressed(CardKind<DraftPayload>::name(), draft.recipient);
}

QString subjectOf(const CalendarProposalPayload &event)
{
    return joined(CardKind<CalendarProposalPayload>::name(), event.title);
}

QString subjectOf(const ReminderProposalPayload &reminder)
{
    return joined(CardKind<ReminderProposalPayload>::name(), reminder.message);
}

QString subjectOf(const CronProposalPayload &job)
{
    return joined(CardKind<CronProposalPayload>::name(), job.name);
}

QString subjectOf(const LinearIssueProposalPayload &issue)
{
    return joined(CardKind<LinearIssueProposalPayload>::name(), issue.title);
}

QString subjectOf(const GmailModifyProposalPayload &change)
{
    return joined(CardKind<GmailModifyProposalPayload>::name(), change.summary);
}

QString subjectOf(const PersonalTaskPayload &task)
{
    return joined(CardKind<PersonalTaskPayload>::name(), task.ask);
}

void describeButtons(QWidget &card)
{
    const QString context = card.property(contextProperty).toString();
    for (QAbstractButton *button : card.findChildren<QAbstractButton *>()) {
        // A description the card gave a button itself is its own; the card's context goes before it.
        QString own = button->property(describedProperty).isValid() ? button->property(describedProperty).toString()
                                                                    : button->accessibleDescription();
        // Saved once only. A later pass starts from this text and not from the combined one, so
        // contexts don't pile up when the card is laid out again or renamed.
        if (!button->property(describedProperty).isValid())
            button->setProperty(describedProperty, own);
        // The tooltip is not saved, so a changed tooltip is picked up on the next pass.
        if (own.isEmpty())
            own = button->toolTip();
        // Context "Email to Sam" and tooltip "Discard" give "Email to Sam. Discard".
        const QString description
            = own.isEmpty() || own == context ? context : QStringLiteral("%1. %2").arg(context, own);
        if (button->accessibleDescription() != description)
            button->setAccessibleDescription(description);
    }
}

// Buttons a card makes after it was named (an editor's, a status row's) are described as they come.
class ButtonDescriber final : public QObject
{
public:
    explicit ButtonDescriber(QWidget &card)
        : QObject(&card)
    {
        setObjectName(QStringLiteral("cardButtonDescriber"));
        card.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds because the filter is installed on the card alone, which is a widget.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            describeButtons(*static_cast<QWidget *>(watched));
        // The event still has to reach the card.
        return false;
    }
};

} // namespace

QString of(const ChatMessage &message)
{
    const MessageKind kind = message.resolvedKind();
    const CardKindTable::Entry *entry = CardKindTable::find(kind);
    if (!entry)
        return {};
    // A batch names nothing more than its kind, and is read item by item as its rows are built.
    if (!message.payload || kind == MessageKind::approvalRequest)
        return entry->name;
    const std::optional<ChatPayload> &payload = DecodedPayloads::of(kind, *message.payload);
    if (!payload)
        return entry->name;
    const QString subject = std::visit([](const auto &decoded) { return subjectOf(decoded); }, *payload);
    return subject.isEmpty() ? entry->name : subject;
}

void follow(QWidget &card, const QString &context)
{
    // Without a context the card gets no property, so `cardIn` does not find it.
    if (context.isEmpty())
        return;
    RoleAccessible::readAs(card, QAccessible::Grouping);
    AccessibleNames::rename(card, context);
    // Must be set before the buttons are described, since `describeButtons` reads the context from
    // here.
    card.setProperty(contextProperty, context);
    // A second call renames the card but adds no second filter. Only direct children count, so the
    // describer of a card nested inside is not taken for this one's.
    if (!card.findChild<QObject *>(QStringLiteral("cardButtonDescriber"), Qt::FindDirectChildrenOnly))
        new ButtonDescriber(card); // parent: the card
    describeButtons(card);
}

QWidget *cardIn(QWidget *entry)
{
    if (!entry)
        return nullptr;
    // `findChildren` leaves out the widget it is called on, so the entry itself is tested first.
    if (entry->property(contextProperty).isValid())
        return entry;
    for (QWidget *child : entry->findChildren<QWidget *>()) {
        if (child->property(contextProperty).isValid())
            return child;
    }
    return nullptr;
}

} // namespace quillstead::CardAccessibleContext
