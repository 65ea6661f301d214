/*
 * Turns a chat message into the words a screen reader says for its card, and puts them on the
 * card's widgets. The text half decodes the payload and visits it with overloads picked by payload
 * type: subjectOf for the name, fieldsOfPayload and stateWordOf for the details. Blank values
 * travel as empty strings and are dropped when sentences joins the parts. The widget half keeps
 * its state in dynamic properties: follow stores the context on the card, describeButtons reads it
 * from there, and cardIn recognises a card by it. An event filter owned by the card repeats the
 * button pass later.
 */
#include "app/Main/Thread/Cards/CardAccessibleContext.h"

#include "app/Main/Thread/Cards/DecodedPayloads.h"
#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Actions/Policy/CardStatusPolicy.h"
#include "core/Chat/Markdown/MarkdownSpeech.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "ui/AccessibleNames.h"
#include "ui/RoleAccessible.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLocale>
#include <QTimeZone>
#include <QWidget>

namespace quillstead::CardAccessibleContext {

namespace {

// Set on the card widget by follow. Its mere presence marks the widget as a card for cardIn.
constexpr char contextProperty[] = "quillsteadCardContext";
// Set on each button at its first pass: the description it had before the context was put in
// front.
constexpr char describedProperty[] = "quillsteadDescribedByCard";

// simplified() also turns line breaks into spaces, so a multi-line subject stays one phrase.
// "Email to Sam" and "Lunch" give "Email to Sam: Lunch"; a blank subject leaves no dangling colon.
QString joined(const QString &kind, const QString &subject)
{
    const QString trimmed = subject.simplified();
    return trimmed.isEmpty() ? kind : QStringLiteral("%1: %2").arg(kind, trimmed);
}

QString addressed(const QString &kind, const QString &recipient)
{
    const QString trimmed = recipient.simplified();
    return trimmed.isEmpty() ? kind : QStringLiteral("%1 to %2").arg(kind, trimmed);
}

// Trimming is just for the test; the chosen text is returned as it came, and the callers' helpers
// simplify it.
QString firstOf(const QString &preferred, const QString &fallback)
{
    return preferred.trimmed().isEmpty() ? fallback : preferred;
}

// Kinds whose payload names nothing more than the kind itself, and messages that are no card. A card
// kind neither listed here nor given its subjectOf does not compile.
using KindNamedCards
    = std::variant<BrowserHandoffProposalPayload, BrowserApprovalProposalPayload, VaultRequestProposalPayload,
                   DriveProposalPayload, ConnectIntegrationPayload, IntegrationWritePayload, ApprovalRequestPayload,
                   ReplyTargetPickerPayload, CalendarEventsViewPayload, SaveSkillProposalPayload>;

// Lets the empty subjectOf below accept a type that is no card kind or is listed in
// KindNamedCards. A card kind outside the list finds no match unless it has an overload of its
// own.
template <typename Payload>
concept NamesOnlyItsKind = !CardKindPayload<Payload> || isCardKind<Payload, KindNamedCards>;

// The empty result makes of() fall back to the kind's name from the table.
template <NamesOnlyItsKind Payload>
QString subjectOf(const Payload &)
{
    return {};
}

// Built in two steps: the recipient first, then the subject. With a blank display name the address
// stands in; with neither, it is "Email: Lunch".
QString subjectOf(const EmailProposalPayload &email)
{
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

// The fields a card shows: the ones said as it arrives tell when and to whom; the rest (where from, the
// texts it carries) are read with the card.
struct Fields
{
    // Order matters in both lists, as they are spoken front to back. Empty entries are allowed.
    QStringList atArrival;
    QStringList rest;
};

// An empty value gives an empty field, lead included, so a mail without copies does not say a bare
// "Cc". An empty lead gives the value alone.
QString field(const QString &lead, const QString &value)
{
    const QString trimmed = value.simplified();
    return trimmed.isEmpty() || lead.isEmpty() ? trimmed : lead + u' ' + trimmed;
}

// Cuts the text with the display limit's bodyHead and speaks the part it reports as shown, with
// line breaks flattened.
QString textField(const QString &text)
{
    return CardDisplayLimits::bodyHead(text).shown.simplified();
}

// The fallback for payloads without an overload. Unlike subjectOf it has no constraint, so a new
// kind compiles and speaks no fields. An overload must be declared above spokenOf, or the visitor
// there does not see it.
template <typename Payload>
Fields fieldsOfPayload(const Payload &)
{
    return {};
}

// A name equal to the address is said once. When both are blank the result is empty, which people
// removes.
QString nameOrAddress(const QString &name, const QString &address)
{
    const QString trimmedName = name.simplified();
    const QString trimmedAddress = address.simplified();
    if (trimmedName.isEmpty() || trimmedName == trimmedAddress)
        return trimmedAddress;
    return trimmedAddress.isEmpty() ? trimmedName : QStringLiteral("%1, %2").arg(trimmedName, trimmedAddress);
}

// Removing the blanks first avoids doubled commas: "Sam", "" and "Ana" become "Sam, Ana". If
// nobody is left the result is empty and field drops its lead too.
QString people(const QStringList &each)
{
    QStringList named = each;
    named.removeAll(QString());
    return named.join(QStringLiteral(", "));
}

// Times are put in the system's time zone and the default locale before spoken rewrites the range.
// The first brace group is atArrival, the second rest.
Fields fieldsOfPayload(const CalendarProposalPayload &event)
{
    QStringList attendees;
    for (const auto &attendee : event.attendees)
        attendees.append(nameOrAddress(attendee.displayName, attendee.email));
    const QString range
        = CalendarFormat::timeRange(event.startIso, event.endIso, QLocale(), QTimeZone::systemTimeZone());
    return {{CalendarFormat::spoken(range), field(QStringLiteral("With"), people(attendees))},
            {field(QStringLiteral("On"), event.fromAccount.value_or(QString())),
             textField(event.description.value_or(QString()))}};
}

Fields fieldsOfPayload(const EmailProposalPayload &email)
{
    QStringList copied;
    for (const auto &person : email.cc)
        copied.append(nameOrAddress(person.displayName, person.address));
    return {{field(QStringLiteral("To"), nameOrAddress(email.to.displayName, email.to.address)),
             field(QStringLiteral("Cc"), people(copied))},
            {field(QStringLiteral("Subject"), email.subject), textField(email.body)}};
}

Fields fieldsOfPayload(const SlackProposalPayload &slack)
{
    return {{field(QStringLiteral("To"), firstOf(slack.displayName, slack.target))}, {textField(slack.body)}};
}

Fields fieldsOfPayload(const DraftPayload &draft)
{
    return {{field(QStringLiteral("To"), draft.recipient)}, {textField(draft.body)}};
}

// The reminder's message is left out here because subjectOf already puts it in the card's name.
Fields fieldsOfPayload(const ReminderProposalPayload &reminder)
{
    return {{CalendarFormat::spoken(ReminderCardRules::whenLabel(reminder, QLocale(), QTimeZone::systemTimeZone()))},
            {}};
}

Fields fieldsOfPayload(const LinearIssueProposalPayload &issue)
{
    return {{field(QStringLiteral("Team"), issue.team)},
            {field(QStringLiteral("Priority"), issue.priorityLabel.value_or(QString())),
             field(QStringLiteral("Assignee"), issue.assignee.value_or(QString())),
             textField(issue.description.value_or(QString()))}};
}

// The state the card's header shows ("review before creating"), where its kind has words for it; a draft's
// is its message's.
template <typename Payload>
QString stateWordOf(const Payload &payload, const ChatMessage &)
{
    // Decided at compile time: no status member, or a status without words for the kind, gives an
    // empty state. CardStatusPolicy::word is instantiated just for payloads that pass both tests.
    if constexpr (!requires { payload.status; })
        return {};
    else if constexpr (
        requires { CardKind<Payload>::words(); } || requires { CardKind<Payload>::words(payload); })
        return CardStatusPolicy::word(payload);
    else
        return {};
}

// Being a non-template, this overload wins over the template above for drafts.
QString stateWordOf(const DraftPayload &, const ChatMessage &message)
{
    return CardKindTable::statusWord(message.status, CardKind<DraftPayload>::words());
}

// As a sentence: "Review before creating."
QString stateSentence(const QString &word)
{
    // The emptiness check guards said[0], which would be out of range on a kind without a state
    // word.
    QString said = word.simplified();
    if (!said.isEmpty())
        said[0] = said[0].toUpper();
    return MarkdownSpeech::sentence(said);
}

struct Spoken
{
    Fields fields;
    QString state;
};

// None for a message that is no card, has no payload, is an approval batch or does not decode.
// Callers then fall back to the name or to nothing.
std::optional<Spoken> spokenOf(const ChatMessage &message)
{
    const MessageKind kind = message.resolvedKind();
    // The payload is tested here because the decode below dereferences it.
    if (!CardKindTable::find(kind) || !message.payload || kind == MessageKind::approvalRequest)
        return std::nullopt;
    const std::optional<ChatPayload> &payload = DecodedPayloads::of(kind, *message.payload);
    if (!payload)
        return std::nullopt;
    return std::visit(
        [&message](const auto &decoded) {
            return Spoken{fieldsOfPayload(decoded), stateSentence(stateWordOf(decoded, message))};
        },
        *payload);
}

QString sentences(const QStringList &parts)
{
    QStringList said;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            said.append(MarkdownSpeech::sentence(part));
    }
    return said.join(u' ');
}

// Safe to repeat on the same button: with context "Email to Sam: Lunch" and own text "Removes it",
// each pass gives "Email to Sam: Lunch. Removes it", since the own text comes from the property
// after the first pass.
void describeButtons(QWidget &card)
{
    const QString context = card.property(contextProperty).toString();
    for (QAbstractButton *button : card.findChildren<QAbstractButton *>()) {
        // A description the card gave a button itself is its own; the card's context goes before it.
        QString own = button->property(describedProperty).isValid() ? button->property(describedProperty).toString()
                                                                    : button->accessibleDescription();
        // An empty description is stored as well and still counts as valid. Without that, the next
        // pass would take the context set below for the button's own text.
        if (!button->property(describedProperty).isValid())
            button->setProperty(describedProperty, own);
        if (own.isEmpty())
            own = button->toolTip();
        const QString description
            = own.isEmpty() || own == context ? context : QStringLiteral("%1. %2").arg(context, own);
        // Skipping equal text spares assistive technology a change notice when nothing changed, as
        // this runs on repeated layout events.
        if (button->accessibleDescription() != description)
            button->setAccessibleDescription(description);
    }
}

// Buttons a card makes after it was named (an editor's, a status row's) are described as they come.
class ButtonDescriber final : public QObject
{
public:
    // The card is the parent, so the describer is destroyed with it and needs no other owner.
    explicit ButtonDescriber(QWidget &card)
        : QObject(&card)
    {
        setObjectName(QStringLiteral("cardButtonDescriber"));
        card.installEventFilter(this);
    }

    // A button added to the card's layout leads to a LayoutRequest on the card, which is the cue
    // to describe it. The cast holds because the filter is installed on the card alone.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            describeButtons(*static_cast<QWidget *>(watched));
        // The event is merely observed; returning true would keep the card from laying out or
        // showing.
        return false;
    }
};

} // namespace

// Falls back step by step: empty for no card, the kind's name without a usable payload or subject,
// otherwise the subject.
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

QString fieldsOf(const ChatMessage &message)
{
    const std::optional<Spoken> spoken = spokenOf(message);
    if (!spoken)
        return {};
    return sentences(spoken->fields.atArrival + spoken->fields.rest + QStringList{spoken->state});
}

// A non-blank summary replaces the name from of(). Without decoded fields, as for an approval
// batch, the name is returned bare rather than as a sentence.
QString arrivalOf(const ChatMessage &message, const QString &summary)
{
    const std::optional<Spoken> spoken = spokenOf(message);
    const QString name = summary.simplified().isEmpty() ? of(message) : summary.simplified();
    if (!spoken)
        return name;
    return sentences(QStringList{name} + spoken->fields.atArrival + QStringList{spoken->state});
}

void follow(QWidget &card, const QString &context, const QString &fields)
{
    // Returns before anything is touched, so a message that is no card leaves the widget unmarked
    // and cardIn passes it by.
    if (context.isEmpty())
        return;
    RoleAccessible::readAs(card, QAccessible::Grouping);
    AccessibleNames::rename(card, context);
    if (card.accessibleDescription() != fields)
        card.setAccessibleDescription(fields);
    // Must be set before describeButtons runs, which reads the context from here. Later events use
    // it too, so calling follow again with a new context updates the buttons.
    card.setProperty(contextProperty, context);
    // Keeps repeated calls from stacking filters. The describer has no Q_OBJECT, so it is found by
    // object name; searching direct children avoids mistaking one deeper in the card for its own.
    if (!card.findChild<QObject *>(QStringLiteral("cardButtonDescriber"), Qt::FindDirectChildrenOnly))
        new ButtonDescriber(card); // parent: the card
    // Covers the buttons that exist now, without waiting for the next layout or show event.
    describeButtons(card);
}

QWidget *cardIn(QWidget *entry)
{
    if (!entry)
        return nullptr;
    // The entry is tested by itself because findChildren returns descendants and not the widget it
    // is called on.
    if (entry->property(contextProperty).isValid())
        return entry;
    for (QWidget *child : entry->findChildren<QWidget *>()) {
        if (child->property(contextProperty).isValid())
            return child;
    }
    return nullptr;
}

} // namespace quillstead::CardAccessibleContext
