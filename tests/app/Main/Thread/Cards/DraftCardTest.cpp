/*
 * Checks the draft card from what it draws to what it sends. A test puts a message in the
 * recording actions, builds a card on it, presses its buttons and then reads back the logged calls
 * and the stored message. The actions stand for the view model: they hold the current message, the
 * set of running sends, the editing marks and a gate that can keep a send open. Questions go
 * through ConfirmPrompt, whose next answer is set before the send. The last test puts the card in
 * a message row to see when the row keeps it and when it builds a new body.
 */
#include "app/Main/Thread/Cards/DraftCard.h"

#include "app/Main/Thread/MessageRow.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "ui/ConfirmPrompt.h"

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The plain case that the tests vary. The handle differs from the name, so it is drawn, and
// neither warning flag is set.
DraftPayload draft()
{
    DraftPayload payload;
    payload.channel = ThreadChannel::slack;
    payload.recipient = QStringLiteral("Mia Park");
    payload.recipientHandle = QStringLiteral("U123");
    payload.body = QStringLiteral("Lunch on Friday?");
    return payload;
}

// Holds one card and the actions it talks to. ConfirmPrompt keeps its answer and last question
// outside the fixture, so the question is cleared going in and the answer coming out; otherwise
// one test could answer or see another's question.
class DraftCardTest : public ::testing::Test
{
protected:
    DraftCardTest() { ConfirmPrompt::clearLastQuestion(); }
    ~DraftCardTest() override { ConfirmPrompt::setNextAnswer(std::nullopt); }

    // The message is stored before the card is built, because the card checks the stored copy when
    // it sends. On a second call the new card is built before the old one is destroyed, and both
    // share the same actions.
    DraftCard &make(const ChatMessage &message)
    {
        actions.put(message);
        card = std::make_unique<DraftCard>(message, &actions);
        card->resize(600, 400);
        return *card;
    }
    // The view model's next publish of the message.
    void publish(const ChatMessage &message)
    {
        actions.put(message);
        card->setMessage(message, {});
    }
    // Reads the draft back from the actions and not from the card, so it shows what was really
    // written. It expects d1 to be stored with a payload.
    std::optional<DraftPayload> stored() const
    {
        const std::optional<ChatMessage> message = actions.message(QStringLiteral("d1"));
        return ProposalPayloadKinds::decodeAs<DraftPayload>(*message->payload);
    }

    // Declared before the card so that it is destroyed after it: a card that goes while editing
    // still clears its editing mark here.
    RecordingCardActions actions;
    std::unique_ptr<DraftCard> card;
};

} // namespace

TEST_F(DraftCardTest, TheStatusSetsTheWordTheDimmingAndTheButtons)
{
    // The status gives the word and the button label, while a running send only disables the
    // buttons. That is why the last row reads like the first but cannot be sent or edited.
    struct Row
    {
        MessageStatus status;
        bool applyRunning;
        QString word;
        QString sendLabel;
        bool sendEnabled;
        bool editEnabled;
    };
    const std::vector<Row> rows{
        {MessageStatus::pending, false, "REVIEW BEFORE SENDING", "Send", true, true},
        {MessageStatus::sending, false, "SENDING…", "Sending…", false, false},
        {MessageStatus::sent, false, "SENT", "Send", false, false},
        // A draft that failed says why and offers the retry it is, even in a card made afterwards.
        {MessageStatus::failed, false, "FAILED", "Retry", true, true},
        // A row rebuilt mid-send, or a put-back pending copy: the view model's word counts.
        {MessageStatus::pending, true, "REVIEW BEFORE SENDING", "Send", false, false},
    };
    for (const Row &row : rows) {
        const std::string name = rawValue(row.status).toStdString() + (row.applyRunning ? " running" : "");
        // The running set is filled before the card is made, so the card has to read it while
        // being built and cannot rely on having started the send itself.
        actions.running.clear();
        if (row.applyRunning)
            actions.running.insert(QStringLiteral("d1"));
        DraftCard &shown = make(cardMessage(QStringLiteral("d1"), MessageKind::draft, draft(), row.status));
        EXPECT_EQ(eyebrowLabel(shown), QStringLiteral("DELEGATION · SLACK")) << name;
        EXPECT_EQ(eyebrowStatus(shown), row.word) << name;
        ASSERT_TRUE(shown.sendButton()) << name;
        EXPECT_EQ(shown.sendButton()->text(), row.sendLabel) << name;
        EXPECT_EQ(shown.sendButton()->isEnabled(), row.sendEnabled) << name;
        ASSERT_TRUE(shown.editButton()) << name;
        EXPECT_EQ(shown.editButton()->isEnabled(), row.editEnabled) << name;
        // This card never sent anything, so it has no reason of its own and a failed status alone
        // must bring the fallback text.
        EXPECT_EQ(labelTexts(shown, QStringLiteral("statusText")).contains(MailCardCopy::sendFailedFallback),
                  row.status == MessageStatus::failed)
            << name;
        // Calling send() goes around the disabled button, so the method itself has to refuse. The
        // sending and sent rows and the running one must log no call.
        shown.send();
        EXPECT_EQ(actions.callsNamed(QStringLiteral("sendDraft")).size(), row.sendEnabled ? 1 : 0) << name;
        // The actions are shared by the rows, so the log is emptied before the next count.
        actions.calls.clear();
    }
}

TEST_F(DraftCardTest, WhatThePayloadShowsAndItsFallbacks)
{
    struct Row
    {
        const char *name;
        ChatMessage message;
        QString label;
        bool chip;
        QStringList handle;
        bool unverifiedWarning;
        bool placeholderWarning;
        bool attached;
        QString body;
    };
    DraftPayload flagged = draft();
    flagged.recipientUnverified = true;
    flagged.placeholderUnfilled = true;
    // A handle that only repeats the name is left out. The comparison is exact, so "mia park" is
    // still drawn next to "Mia Park".
    DraftPayload sameHandle = draft();
    sameHandle.recipientHandle = QStringLiteral("Mia Park");
    DraftPayload caseHandle = draft();
    caseHandle.recipientHandle = QStringLiteral("mia park");
    DraftPayload attachment = draft();
    attachment.attachedLabel = QStringLiteral("Q3 deck");
    DraftPayload emptyAttachment = draft();
    // The label is present but empty, which must count as no attachment and draw no row.
    emptyAttachment.attachedLabel = QString();
    const ChatMessage base = cardMessage(QStringLiteral("d1"), MessageKind::draft, draft());
    // Sending drops both warnings though the flags stay in the payload. Without a readable payload
    // the label loses its channel, the recipient chip goes, and the body comes from the message
    // instead of the draft.
    const std::vector<Row> rows{
        {"plain", base, "DELEGATION · SLACK", true, {"U123"}, false, false, false, "Lunch on Friday?"},
        {"both flags",
         cardMessage(QStringLiteral("d1"), MessageKind::draft, flagged),
         "DELEGATION · SLACK",
         true,
         {"U123"},
         true,
         true,
         false,
         "Lunch on Friday?"},
        {"both flags once sent",
         cardMessage(QStringLiteral("d1"), MessageKind::draft, flagged, MessageStatus::sent),
         "DELEGATION · SLACK",
         true,
         {"U123"},
         false,
         false,
         false,
         "Lunch on Friday?"},
        {"handle equal to the name",
         cardMessage(QStringLiteral("d1"), MessageKind::draft, sameHandle),
         "DELEGATION · SLACK",
         true,
         {},
         false,
         false,
         false,
         "Lunch on Friday?"},
        {"handle differing in case",
         cardMessage(QStringLiteral("d1"), MessageKind::draft, caseHandle),
         "DELEGATION · SLACK",
         true,
         {"mia park"},
         false,
         false,
         false,
         "Lunch on Friday?"},
        {"attachment",
         cardMessage(QStringLiteral("d1"), MessageKind::draft, attachment),
         "DELEGATION · SLACK",
         true,
         {"U123"},
         false,
         false,
         true,
         "Lunch on Friday?"},
        {"empty attachment label",
         cardMessage(QStringLiteral("d1"), MessageKind::draft, emptyAttachment),
         "DELEGATION · SLACK",
         true,
         {"U123"},
         false,
         false,
         false,
         "Lunch on Friday?"},
        {"undecodable",
         withRawPayload(base, QByteArray("{oops")),
         "DELEGATION",
         false,
         {},
         false,
         false,
         false,
         "card body"},
        {"no payload", withRawPayload(base, std::nullopt), "DELEGATION", false, {}, false, false, false, "card body"},
    };
    for (const Row &row : rows) {
        DraftCard &shown = make(row.message);
        EXPECT_EQ(eyebrowLabel(shown), row.label) << row.name;
        EXPECT_EQ(shows(shown, QStringLiteral("recipientChip")), row.chip) << row.name;
        EXPECT_EQ(labelTexts(shown, QStringLiteral("recipientHandle")), row.handle) << row.name;
        EXPECT_EQ(shows(shown, QStringLiteral("unverifiedWarning")), row.unverifiedWarning) << row.name;
        EXPECT_EQ(shows(shown, QStringLiteral("placeholderWarning")), row.placeholderWarning) << row.name;
        EXPECT_EQ(shows(shown, QStringLiteral("attachedRow")), row.attached) << row.name;
        EXPECT_EQ(labelTexts(shown, QStringLiteral("draftBody")), QStringList{row.body}) << row.name;
    }
}

TEST_F(DraftCardTest, ADraftWithoutAReadablePayloadHasNoOneToSendToAndSaysSo)
{
    const ChatMessage base = cardMessage(QStringLiteral("d1"), MessageKind::draft, draft());
    struct Row
    {
        const char *name;
        ChatMessage message;
        bool sendable;
    };
    // The bytes "[]" are valid JSON but not a draft, so they are treated like broken ones. The
    // failed status, which otherwise enables a retry, does not make such a card sendable.
    const std::vector<Row> rows{
        {"readable", base, true},
        {"undecodable", withRawPayload(base, QByteArray("{oops")), false},
        {"no payload", withRawPayload(base, std::nullopt), false},
        {"undecodable and failed",
         withRawPayload(cardMessage(QStringLiteral("d1"), MessageKind::draft, draft(), MessageStatus::failed),
                        QByteArray("[]")),
         false},
    };
    for (const Row &row : rows) {
        DraftCard &shown = make(row.message);
        ASSERT_TRUE(shown.sendButton()) << row.name;
        EXPECT_EQ(shown.sendButton()->isEnabled(), row.sendable) << row.name;
        ASSERT_TRUE(shown.editButton()) << row.name;
        EXPECT_EQ(shown.editButton()->isEnabled(), row.sendable) << row.name;
        EXPECT_EQ(labelTexts(shown, QStringLiteral("warningText")),
                  row.sendable ? QStringList{} : QStringList{MailCardCopy::unreadableDraftWarning})
            << row.name;
        // No "To" over nobody: the warning says who is missing.
        EXPECT_EQ(bool(shown.findChild<QWidget *>(QStringLiteral("recipientLine"))), row.sendable) << row.name;
        // The refusal must hold in send() too, since a caller can reach it without the button.
        shown.send();
        EXPECT_EQ(actions.callsNamed(QStringLiteral("sendDraft")).size(), row.sendable ? 1 : 0) << row.name;
        actions.calls.clear();
    }
}

TEST_F(DraftCardTest, TheConfirmationRule)
{
    struct Row
    {
        const char *name;
        std::optional<bool> unverified;
        std::optional<bool> placeholder;
        std::optional<QString> editTo; // the editor open with this text
        std::optional<QString> title;  // none: sends without asking
        bool overrideSent;
    };
    // The stored body is "Lunch on Friday?". The text " Lunch Friday at 1? " is trimmed and
    // differs, so it settles the placeholder and nothing is asked. "Lunch on Friday?  " trims to
    // the stored text, so the question stays. An edit never settles an unverified recipient, so
    // the row with both flags still asks about the address.
    const std::vector<Row> rows{
        {"no flags", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        {"flags false", false, false, std::nullopt, std::nullopt, false},
        {"unverified", true, std::nullopt, std::nullopt, QStringLiteral("Send to an unverified address?"), true},
        {"placeholder", std::nullopt, true, std::nullopt, QStringLiteral("Send with a placeholder?"), true},
        {"placeholder, edited", std::nullopt, true, QStringLiteral(" Lunch Friday at 1? "), std::nullopt, false},
        {"placeholder, editor unchanged", std::nullopt, true, QStringLiteral("Lunch on Friday?  "),
         QStringLiteral("Send with a placeholder?"), true},
        {"both, edited", true, true, QStringLiteral("Lunch Friday at 1?"),
         QStringLiteral("Send to an unverified address?"), true},
    };
    for (const Row &row : rows) {
        DraftPayload payload = draft();
        payload.recipientUnverified = row.unverified;
        payload.placeholderUnfilled = row.placeholder;
        DraftCard &shown = make(cardMessage(QStringLiteral("d1"), MessageKind::draft, payload));
        actions.calls.clear();
        ConfirmPrompt::clearLastQuestion();
        // The row's text is only typed here; send() has to take it from the open editor before it
        // decides what to ask.
        if (row.editTo) {
            click(shown.editButton());
            shown.editor()->setPlainText(*row.editTo);
        }
        // The answer is set even for rows that should not ask, so an unexpected question shows up
        // in the checks below. It is taken back after the send so that an unused answer does not
        // reach the next row.
        ConfirmPrompt::setNextAnswer(true);
        shown.send();
        ConfirmPrompt::setNextAnswer(std::nullopt);
        const std::optional<ConfirmPrompt::Question> asked = ConfirmPrompt::lastQuestion();
        EXPECT_EQ(asked.has_value(), row.title.has_value()) << row.name;
        if (asked && row.title) {
            EXPECT_EQ(asked->message, *row.title) << row.name;
            EXPECT_EQ(asked->confirmText, QStringLiteral("Send anyway")) << row.name;
            EXPECT_EQ(asked->cancelText, QStringLiteral("Cancel")) << row.name;
        }
        const QList<RecordingCardActions::Call> sends = actions.callsNamed(QStringLiteral("sendDraft"));
        ASSERT_EQ(sends.size(), 1) << row.name;
        // The override goes along only when the person was asked and agreed. A send without a
        // question must not claim it.
        EXPECT_EQ(sends[0].flag, row.overrideSent) << row.name;
        // Gives queued work from this send a turn before the next row replaces the card.
        QCoreApplication::processEvents();
    }
}

TEST_F(DraftCardTest, TheUnverifiedQuestionNamesTheHandleElseTheName)
{
    DraftPayload payload = draft();
    payload.recipientUnverified = true;
    make(cardMessage(QStringLiteral("d1"), MessageKind::draft, payload));
    ConfirmPrompt::setNextAnswer(false);
    card->send();
    ASSERT_TRUE(ConfirmPrompt::lastQuestion());
    EXPECT_TRUE(
        ConfirmPrompt::lastQuestion()->informativeText.startsWith(QStringLiteral("U123 isn't in your contacts")));
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("sendDraft")).isEmpty()) << "Cancel sends nothing";

    // With no handle the question has to fall back to the name. The differing first words also
    // show that this is the new question and not the one asked above.
    payload.recipientHandle.reset();
    make(cardMessage(QStringLiteral("d1"), MessageKind::draft, payload));
    ConfirmPrompt::setNextAnswer(false);
    card->send();
    EXPECT_TRUE(
        ConfirmPrompt::lastQuestion()->informativeText.startsWith(QStringLiteral("Mia Park isn't in your contacts")));
}

TEST_F(DraftCardTest, AfterTheQuestionOnlyADraftStillWaitingIsSent)
{
    DraftPayload payload = draft();
    payload.recipientUnverified = true;
    ChatMessage message = cardMessage(QStringLiteral("d1"), MessageKind::draft, payload);
    make(message);
    // Sent by another path while the question was open: the row has not redrawn the card yet.
    message.status = MessageStatus::sent;
    // Only the stored message changes. The card still holds its pending copy, so it asks as usual,
    // and after the yes it has to look at the stored status again to avoid sending twice.
    actions.put(message);
    ConfirmPrompt::setNextAnswer(true);
    card->send();
    EXPECT_TRUE(ConfirmPrompt::lastQuestion());
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("sendDraft")).isEmpty());
}

TEST_F(DraftCardTest, ASendShowsSendingAndThenTheFailureReason)
{
    struct Row
    {
        const char *name;
        std::optional<PluginDispatch::Result> answer;
        MessageStatus stampedTo;
        std::optional<QString> error;
    };
    const QString fallback = QStringLiteral("Send failed — check Slack / iMessage / Email connection in settings.");
    // A given reason is shown as it is, and an empty one becomes the fallback. With no result at
    // all the stored status decides: failed shows the fallback, while still pending means that
    // nothing went wrong and no error is drawn.
    const std::vector<Row> rows{
        {"sent", PluginDispatch::Result{true, QStringLiteral("Sent"), {}, {}}, MessageStatus::sent, std::nullopt},
        {"failed with a reason", PluginDispatch::Result{false, QStringLiteral("Slack is not connected"), {}, {}},
         MessageStatus::failed, QStringLiteral("Slack is not connected")},
        {"failed with an empty reason", PluginDispatch::Result{false, QString(), {}, {}}, MessageStatus::failed,
         fallback},
        {"declined", std::nullopt, MessageStatus::failed, fallback},
        {"declined, still pending", std::nullopt, MessageStatus::pending, std::nullopt},
    };
    for (const Row &row : rows) {
        ChatMessage message = cardMessage(QStringLiteral("d1"), MessageKind::draft, draft());
        make(message);
        // The gate keeps the send unfinished, so the checks up to its completion see the card in
        // the middle of sending.
        actions.gate = Completion<bool>();
        actions.sendAnswer = row.answer;
        click(card->sendButton());
        EXPECT_TRUE(card->isSending()) << row.name;
        EXPECT_EQ(card->sendButton()->text(), QStringLiteral("Sending…")) << row.name;
        EXPECT_FALSE(card->sendButton()->isEnabled()) << row.name;
        EXPECT_FALSE(card->editButton()->isEnabled()) << row.name;
        // Pressed again while the first send is held at the gate, this must not log a second call.
        card->send();
        EXPECT_EQ(actions.callsNamed(QStringLiteral("sendDraft")).size(), 1) << row.name << ": a second press";
        // The status is stored before the gate opens because the card reads it when the send ends,
        // and for a declined send it is the only sign of failure.
        message.status = row.stampedTo;
        actions.put(message);
        actions.gate->complete(true);
        // The rest of the send runs from the event loop, so the card is still sending right after
        // the gate completes.
        ASSERT_TRUE(processEventsUntil([&] { return !card->isSending(); })) << row.name;
        EXPECT_EQ(card->sendError(), row.error) << row.name;
        EXPECT_EQ(shows(*card, QStringLiteral("cardStatusFailed")), row.error.has_value()) << row.name;
        actions.calls.clear();
        // Without a gate the next row would still be fine, but no completed one is left behind for
        // later sends.
        actions.gate.reset();
    }
}

TEST_F(DraftCardTest, EditingCommitsTheTrimmedChangedTextBeforeSending)
{
    DraftPayload payload = draft();
    payload.placeholderUnfilled = true;
    make(cardMessage(QStringLiteral("d1"), MessageKind::draft, payload));
    click(card->editButton());
    EXPECT_TRUE(card->isEditing());
    EXPECT_TRUE(actions.isEditing(QStringLiteral("d1")));
    EXPECT_EQ(card->editor()->toPlainText(), QStringLiteral("Lunch on Friday?"));
    ASSERT_TRUE(card->cancelButton());
    EXPECT_FALSE(card->editButton());

    // Spaces and line breaks alone trim to nothing, so this counts as blank.
    card->editor()->setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(card->sendButton()->isEnabled()) << "a blank text cannot be sent";
    card->editor()->setPlainText(QStringLiteral("  Lunch on Saturday?\n"));
    EXPECT_TRUE(card->sendButton()->isEnabled());
    click(card->sendButton());
    EXPECT_FALSE(card->isEditing());
    EXPECT_FALSE(actions.isEditing(QStringLiteral("d1")));
    // The surrounding spaces and the line break are gone from the stored text, and the placeholder
    // flag is cleared along with it because the text has changed.
    EXPECT_EQ(stored()->body, QStringLiteral("Lunch on Saturday?"));
    EXPECT_FALSE(stored()->placeholderUnfilled.has_value());
    // The edit was written before the send started.
    QStringList order;
    for (const RecordingCardActions::Call &call : actions.calls)
        order << call.what;
    // The two editing calls are the editor opening and closing. The update lies between them and
    // before sendDraft, so the send finds the new text in the store and not the old one.
    EXPECT_EQ(order, (QStringList{"editing", "update", "editing", "sendDraft"}));
}

TEST_F(DraftCardTest, CancelKeepsTheStoredTextAndTheNextEditStartsFromIt)
{
    make(cardMessage(QStringLiteral("d1"), MessageKind::draft, draft()));
    click(card->editButton());
    card->editor()->setPlainText(QStringLiteral("Scrap that"));
    click(card->cancelButton());
    EXPECT_FALSE(card->isEditing());
    // The typed text lived only in the editor, so cancelling has nothing to undo in the store.
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("update")).isEmpty());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("draftBody")), QStringList{QStringLiteral("Lunch on Friday?")});
    // The second edit must start from the stored text and not bring back "Scrap that".
    click(card->editButton());
    EXPECT_EQ(card->editor()->toPlainText(), QStringLiteral("Lunch on Friday?"));
}

TEST_F(DraftCardTest, ADraftSentByAnotherPathClosesTheEditorWithoutWriting)
{
    // Both statuses mean that the draft has left the person's hands. What was typed is dropped,
    // since writing it would make the stored text differ from the one that went out.
    for (MessageStatus leftTo : {MessageStatus::sending, MessageStatus::sent}) {
        ChatMessage message = cardMessage(QStringLiteral("d1"), MessageKind::draft, draft());
        make(message);
        click(card->editButton());
        card->editor()->setPlainText(QStringLiteral("Typed while it went out"));
        message.status = leftTo;
        // Unlike a bare put, this also hands the message to the card, which is what makes it close
        // the editor.
        publish(message);
        EXPECT_FALSE(card->isEditing()) << rawValue(leftTo).toStdString();
        EXPECT_FALSE(actions.isEditing(QStringLiteral("d1"))) << rawValue(leftTo).toStdString();
        EXPECT_TRUE(actions.callsNamed(QStringLiteral("update")).isEmpty()) << rawValue(leftTo).toStdString();
        EXPECT_FALSE(card->editButton()->isEnabled()) << rawValue(leftTo).toStdString();
        actions.calls.clear();
    }
}

TEST_F(DraftCardTest, ACardGoneWhileEditingOrSendingLeavesNothingBehind)
{
    make(cardMessage(QStringLiteral("d1"), MessageKind::draft, draft()));
    click(card->editButton());
    // Destroying the card has to end its edit, or d1 would stay marked as being edited with no
    // editor open.
    card.reset();
    EXPECT_FALSE(actions.isEditing(QStringLiteral("d1")));

    make(cardMessage(QStringLiteral("d1"), MessageKind::draft, draft()));
    actions.gate = Completion<bool>();
    click(card->sendButton());
    card.reset();
    // The send ends after its card: the task must not reach the deleted card.
    actions.gate->complete(true);
    // A few turns let the resumed send run to its end. If it still used the card, it would do so
    // here, after the deletion.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    // The call was logged before the card went; its going neither takes the send back nor repeats
    // it.
    EXPECT_EQ(actions.callsNamed(QStringLiteral("sendDraft")).size(), 1);
}

// The row must hand a changed message to the card it already shows. A rebuilt card would lose the
// open editor and the half-typed text.
TEST(MessageRowCards, AChangedMessageOfTheSameKindGoesToTheCardItShows)
{
    RecordingCardActions actions;
    ChatMessage message = cardMessage(QStringLiteral("d1"), MessageKind::draft, draft());
    actions.put(message);
    MessageRowState state;
    state.message = message;
    state.thread.id = QStringLiteral("t1");
    MessageRowServices services;
    services.cards = &actions;
    MessageRow row(state, services, 700);
    // The pointer is kept to compare with later: the same address and a build count of one
    // together show that the card was reused.
    auto *card = qobject_cast<DraftCard *>(row.bodyContent());
    ASSERT_TRUE(card);
    click(card->editButton());
    card->editor()->setPlainText(QStringLiteral("Half typed"));

    // Its own publish (say, a save elsewhere stamped the thread) and a failed send's status.
    state.thread.updatedAt = QDateTime::currentDateTimeUtc();
    // Only the thread has changed here, so the draft being edited must not notice.
    row.setState(state);
    state.message.status = MessageStatus::failed;
    row.setState(state);
    EXPECT_EQ(row.bodyBuilds(), 1);
    EXPECT_EQ(row.bodyContent(), card);
    EXPECT_TRUE(card->isEditing());
    EXPECT_EQ(card->editor()->toPlainText(), QStringLiteral("Half typed"));
    // The new status did reach the card. A failed draft can still be edited, so the editor stays
    // open, whereas sending or sent would close it.
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("FAILED"));

    // Another kind under the same id is built afresh.
    state.message.kind = MessageKind::text;
    // A text message cannot be shown by a draft card, so the body is replaced and the old card
    // ends its edit as it goes. The card pointer is not used past this point.
    row.setState(state);
    EXPECT_EQ(row.bodyBuilds(), 2);
    EXPECT_FALSE(actions.isEditing(QStringLiteral("d1")));
}
