/*
 * Draws the draft of a delegation and carries out its send. fill() builds the rows anew from the
 * stored message, and edits return to the payload through writeBody(). A send goes from send(),
 * which may ask first, to proceedSend(), which commits an open edit and sets m_sending, then
 * through the coroutine runSend() to sendFinished(), which clears the flag and draws the outcome.
 * canAct() guards each entry and is tested again after the prompt, because the message can change
 * while the question is open.
 */
#include "app/Main/Thread/Cards/DraftCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/ChannelMark.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/CardOverflow.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Mail/BookingPreviewRules.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "core/Chat/Presentation/EditCommit.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Async.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

// The first drawing is made here because fill() is virtual: a call from a base constructor would
// not reach this class's override. The editor comes before it, since fill() reads m_editor's text
// even when no edit is open.
DraftCard::DraftCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : RedrawnCard(MessageKind::draft, message, CardHue::draft(), actions, parent)
{
    setObjectName(QStringLiteral("draftCard"));
    makeEditor(QStringLiteral("Draft text"), 90, 260);
    redraw();
}

// Changes the button already drawn and rebuilds no row. m_send is null before the first drawing
// and once its widget has been destroyed, hence the test.
void DraftCard::editedTextChanged()
{
    // Send follows the working text.
    if (m_send)
        m_send->setEnabled(canAct() && editedTextSendable());
}

std::optional<DraftPayload> DraftCard::payload() const
{
    return payloadAs<DraftPayload>();
}

// The text an edit starts from and the one drawn while no edit is open. An unreadable payload
// falls back to the message's body, so there is still something to read, though canAct() then
// refuses both editing and sending.
QString DraftCard::storedBody() const
{
    const std::optional<DraftPayload> draft = payload();
    return draft ? draft->body : m_message.body;
}

// A flag the payload leaves unset counts as false. The editor's text goes in beside the stored
// body because an open edit may differ from what is stored. The answer changes once writeBody()
// has run, so ask before committing.
bool DraftCard::needsConfirmation() const
{
    const std::optional<DraftPayload> draft = payload();
    MailCardRules::SendFlags flags;
    if (draft) {
        flags.recipientUnverified = draft->recipientUnverified.value_or(false);
        flags.placeholderUnfilled = draft->placeholderUnfilled.value_or(false);
    }
    return MailCardRules::needsSendConfirmation(flags, m_editing, m_editor->toPlainText(), storedBody());
}

// Shared by Send, Edit and both steps of a send. m_sending blocks a second send from the click
// until the awaited result is in, whatever the message's status says meanwhile. A failed message
// passes, which is what makes a retry possible.
bool DraftCard::canAct() const
{
    const MessageStatus status = m_message.status;
    // Without a readable payload there is no recipient: the view model would decline the send silently.
    return actions() && !m_sending && status != MessageStatus::sent && status != MessageStatus::sending
        && !applyRunning() && payload().has_value();
}

void DraftCard::messageChanged()
{
    // Sent or sending by any path: the editor has nothing left to change and closes uncommitted.
    const bool left = m_message.status == MessageStatus::sending || m_message.status == MessageStatus::sent;
    if (m_editing && left)
        setEditing(false);
}

void DraftCard::beginEdit()
{
    if (!canAct())
        return;
    beginEditing(storedBody());
}

void DraftCard::commitEdit()
{
    commitEditing(storedBody(), [this](const QString &text) { writeBody(text); });
}

void DraftCard::writeBody(const QString &text)
{
    actions()->updatePayload<DraftPayload>(m_message.id, [&text](DraftPayload &draft) {
        draft.body = text;
        // The flag described the text just replaced. Left set, it would keep the placeholder
        // warning and the confirmation going for words the user has already rewritten.
        draft.placeholderUnfilled.reset();
    });
}

void DraftCard::send()
{
    if (!canAct())
        return;
    if (!needsConfirmation()) {
        proceedSend();
        return;
    }
    const std::optional<DraftPayload> draft = payload();
    const bool unverified = draft && draft->recipientUnverified.value_or(false);
    // The question names the handle when the draft has one, otherwise the recipient: with
    // recipient "Sam" and handle "@sam" it gets "@sam", without a handle "Sam".
    std::optional<QString> who;
    if (draft)
        who = draft->recipientHandle.value_or(draft->recipient);
    const MailCardRules::Confirmation question = MailCardRules::sendConfirmation(unverified, who);
    // The card can be deleted while the prompt is open. `self` has to be the first thing tested
    // afterwards, since even actions() is a call on this object.
    const QPointer<DraftCard> self(this);
    const bool confirmed
        = ConfirmPrompt::ask(this, {question.title, question.message, MailCardCopy::cancel, MailCardCopy::sendAnyway});
    if (!self || !confirmed || !actions())
        return;
    // The prompt ran the event loop: send only what still waits.
    const std::optional<ChatMessage> now = actions()->message(m_message.id);
    // Checks the message the actions hold and not m_message, which is the copy last handed to the
    // card and may be behind. A message that no longer exists ends the send as well.
    if (!now || now->status == MessageStatus::sending || now->status == MessageStatus::sent)
        return;
    proceedSend();
}

void DraftCard::proceedSend()
{
    if (!canAct())
        return;
    // Taken before the commit below, because writeBody() clears one of the flags this answer is
    // computed from and the user's consent would then not reach the send.
    const bool overrideUnverified = needsConfirmation();
    // A refused commit leaves here before m_sending is set, so the card stays usable.
    if (!commitBeforeApproval(storedBody(), [this](const QString &text) { writeBody(text); }))
        return;
    // Set before the redraw and before the coroutine starts: the drawing then shows a disabled
    // "Sending…", and another click fails in canAct(). The previous attempt's error text is
    // dropped so it can't pass for this one's.
    m_sending = true;
    m_sendError.reset();
    redraw();
    detach(runSend(this, actions(), m_message.id, overrideUnverified), "DraftCard.send");
}

// Static, with guarded pointers and its own copy of the id, because the card may be deleted while
// the coroutine is suspended; a member coroutine would resume on a dead object. If the card is
// gone, the result is simply not drawn.
QCoro::Task<void> DraftCard::runSend(QPointer<DraftCard> card, QPointer<CardActions> actions, QString messageId,
                                     bool overrideUnverified)
{
    if (!actions)
        co_return;
    const std::optional<PluginDispatch::Result> result
        = co_await actions->sendDraft(std::move(messageId), overrideUnverified);
    if (card)
        card->sendFinished(result);
}

void DraftCard::sendFinished(const std::optional<PluginDispatch::Result> &result)
{
    // Cleared before the redraw, as canAct() and the button's label both read it.
    m_sending = false;
    // Read after the await: the view model has stamped the message by now.
    const std::optional<ChatMessage> now = actions() ? actions()->message(m_message.id) : std::nullopt;
    // The message's status decides whether this was a failure, not the result. For a failed
    // message the result's own text is shown when it has one, otherwise the fixed fallback, so a
    // missing result still gives a reason.
    if (now && now->status == MessageStatus::failed) {
        m_sendError
            = result && !result->confirmation.isEmpty() ? result->confirmation : MailCardCopy::sendFailedFallback;
    }
    redraw();
}

// Works with or without a readable payload. Without one the recipient and attachment rows are left
// out, the text comes from the message's body, and Send is drawn but disabled through canAct().
void DraftCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    const std::optional<DraftPayload> draft = payload();
    const MessageStatus status = m_message.status;
    const bool sent = status == MessageStatus::sent;
    const bool unverified = draft && draft->recipientUnverified.value_or(false);

    const QString label
        = draft ? QStringLiteral("Delegation · ") + ChannelColor::name(draft->channel) : QStringLiteral("Delegation");
    body->addWidget(new CardEyebrow({QStringLiteral("sparkles"), label, MailCardRules::draftStatusWord(status),
                                     CardHue::draft(), sent, std::nullopt},
                                    host));

    // Without a readable payload there is nobody to name: the warning below says so.
    if (draft) {
        auto *recipientLine = new QWidget(host); // parent: the skin
        recipientLine->setObjectName(QStringLiteral("recipientLine"));
        auto *line = new QHBoxLayout(recipientLine);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(textLabel(QStringLiteral("To"), AppFont::geist(11.5), AppColor::muted(),
                                  QStringLiteral("toLabel"), recipientLine));
        QColor border = AppColor::warnFg();
        border.setAlphaF(0.6);
        auto *chip = new RoundedPanel(AppColor::soft(), 9, unverified ? border : AppColor::hairline(), recipientLine);
        chip->setObjectName(QStringLiteral("recipientChip"));
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(8, 2, 8, 2);
        chipRow->setSpacing(5);
        chipRow->addWidget(new ChannelMark(draft->channel, 12, chip));
        chipRow->addWidget(
            textLabel(draft->recipient, AppFont::geist(11), AppColor::fgSoft(), QStringLiteral("recipientName"), chip));
        line->addWidget(chip);
        if (const auto handle = MailCardRules::visibleHandle(draft->recipient, draft->recipientHandle)) {
            QLabel *shown = MailCardParts::selectableText(*handle, AppFont::geistMono(10.5),
                                                          unverified ? AppColor::warnFg() : AppColor::muted(),
                                                          QStringLiteral("recipientHandle"), recipientLine);
            line->addWidget(shown, 1);
        }
        line->addStretch();
        body->addWidget(recipientLine);
    }
    // This warning and the two after it are left out once the message is sent: they bear on the
    // decision to send, which is then past.
    if (!draft && !sent)
        body->addWidget(
            MailCardParts::warning(MailCardCopy::unreadableDraftWarning, QStringLiteral("unreadableWarning"), host));

    if (unverified && !sent)
        body->addWidget(
            MailCardParts::warning(MailCardCopy::unverifiedWarning, QStringLiteral("unverifiedWarning"), host));
    if (draft && draft->placeholderUnfilled.value_or(false) && !sent)
        body->addWidget(
            MailCardParts::warning(MailCardCopy::placeholderWarning, QStringLiteral("placeholderWarning"), host));

    // Looked for in the whole stored body, while the text below draws only its head, so a token
    // beyond the cut still counts.
    const std::optional<QString> token = shownBookingToken(storedBody());
    if (QWidget *booking
        = bookingPreview(token, draft ? MailCardRules::firstWordOrWhole(draft->recipient) : std::nullopt))
        body->addWidget(booking);

    QColor bar = CardHue::draft();
    bar.setAlphaF(0.55);
    // The read-only text is shortened and has its booking tokens hidden. The editor gets the full
    // storedBody() from beginEdit() instead, so neither change can find its way into what is
    // saved.
    if (!addEditorWhileEditing(body)) {
        const CardDisplayLimits::BodyHead head = CardDisplayLimits::bodyHead(storedBody());
        QLabel *text
            = MailCardParts::selectableText(BookingPreviewRules::withBookingTokensHidden(head.shown),
                                            AppFont::geist(13.5), AppColor::fg(), QStringLiteral("draftBody"), nullptr);
        QWidget *barred = MailCardParts::barred(text, bar, 12, host);
        barred->setContentsMargins(0, 0, 2, 0);
        body->addWidget(barred);
        if (head.omitted > 0)
            body->addWidget(CardOverflow::omittedCaption(head.omitted, host));
    }

    if (draft && draft->attachedLabel && !draft->attachedLabel->isEmpty()) {
        auto *attached = new RoundedPanel(AppColor::bgElev(), 8, AppColor::hairline(), host);
        attached->setObjectName(QStringLiteral("attachedRow"));
        auto *row = new QHBoxLayout(attached);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(8);
        // An attachment that names no channel of its own is marked as email.
        row->addWidget(new ChannelMark(draft->attachedChannel.value_or(ThreadChannel::email), 16, attached));
        row->addWidget(textLabel(QStringLiteral("ATTACHED"), trackedMono(10, 0.4), AppColor::muted2(),
                                 QStringLiteral("attachedCaption"), attached));
        row->addWidget(textLabel(*draft->attachedLabel, AppFont::geist(12), AppColor::fgSoft(),
                                 QStringLiteral("attachedLabel"), attached));
        row->addStretch();
        body->addWidget(attached);
    }

    // A draft that failed before this card was made still says why, and its Send reads as the retry it is.
    const bool failed = status == MessageStatus::failed;
    if (m_sendError || failed)
        body->addWidget(CardStatusRow::failed(m_sendError.value_or(MailCardCopy::sendFailedFallback), host));

    const EditCommit::ActionRow rules = EditCommit::actionRow(m_editing, m_editor->toPlainText());
    // Also busy when the message is being sent by some other path. Busy is tested before failed in
    // the label: during a retry the status may still be failed while m_sending is true, and the
    // button then reads "Sending…", not "Retry".
    const bool busy = m_sending || status == MessageStatus::sending;
    m_send = MailCardParts::primary(busy         ? QStringLiteral("Sending…")
                                        : failed ? QStringLiteral("Retry")
                                                 : QStringLiteral("Send"),
                                    QStringLiteral("arrow.up"), 12, 6, nullptr);
    m_send->setObjectName(QStringLiteral("sendButton"));
    // Two separate conditions: canAct() judges the message and the card, sendEnabled the text
    // being worked on.
    m_send->setEnabled(canAct() && rules.sendEnabled);
    connect(m_send, &QAbstractButton::clicked, this, &DraftCard::send);
    QList<QWidget *> buttons{m_send};
    // Nulled by hand because a QPointer clears itself only when its widget is destroyed. The
    // accessors promise null for a button that this drawing leaves out.
    m_cancel = nullptr;
    m_edit = nullptr;
    if (rules.showsCancel) {
        m_cancel = MailCardParts::ghost(MailCardCopy::cancel, nullptr);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        // Tied to m_sending alone and not to canAct(), so an edit can still be dropped while
        // another apply is running.
        m_cancel->setEnabled(!m_sending);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] { setEditing(false); });
        buttons.append(m_cancel);
    }
    if (rules.showsEdit) {
        m_edit = new CardButton(CardButton::Look::ghost, QStringLiteral("Edit"),
                                CardButton::Symbol{QStringLiteral("pencil"), 11, 5}, nullptr);
        m_edit->setObjectName(QStringLiteral("editButton"));
        m_edit->setLabelColour(AppColor::fgSoft());
        m_edit->setEnabled(canAct());
        connect(m_edit, &QAbstractButton::clicked, this, &DraftCard::beginEdit);
        buttons.append(m_edit);
    }
    body->addWidget(MailCardParts::buttonRow(buttons, 8, host));
}

} // namespace quillstead
