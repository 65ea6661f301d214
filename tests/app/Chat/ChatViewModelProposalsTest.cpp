// Proposal cards going into the chat: the insert family, the supersede of older scheduled-job cards
// and the write-back of a changed payload.

#include "tests/app/Chat/ChatViewModelFixture.h"

#include "app/Chat/ChatProposals.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Gives the tests two views of a card. storedMessage reads the store, while find, inherited from
// the fixture, loses a message as soon as setMessages empties the list. A change that reaches one
// place but not the other therefore shows up.
class ChatViewModelProposals : public ChatViewModelFixture
{
protected:
    // Scans the stored messages of one thread and returns a copy, so the result stays usable after
    // later inserts. An id that is not in that thread's list gives nullopt, so callers pass the
    // thread where the card landed, not the one where it was proposed.
    std::optional<ChatMessage> storedMessage(const QString &threadId, const QString &id)
    {
        for (const ChatMessage &m : store().listMessages(threadId)) {
            if (m.id == id)
                return m;
        }
        return std::nullopt;
    }

    // Decodes the payload afresh on each call, so a result taken before a later insert does not
    // show what that insert changed. An unknown id and a message without a payload both give
    // nullopt.
    std::optional<CronProposalPayload> cronCard(const QString &id)
    {
        const ChatMessage *m = find(id);
        return m && m->payload ? ProposalPayloadKinds::decodeAs<CronProposalPayload>(*m->payload) : std::nullopt;
    }
};

// Schedule, prompt and time zone are the same on every card made here. Two cards can differ only
// in name, target id and status, which are the inputs the supersede rows vary.
CronProposalPayload cron(const QString &name, std::optional<QString> target = std::nullopt,
                         ProposalStatus status = ProposalStatus::pending)
{
    CronProposalPayload payload;
    payload.name = name;
    payload.schedule = QStringLiteral("0 8 * * *");
    payload.prompt = QStringLiteral("p");
    payload.timezone = QStringLiteral("UTC");
    payload.targetJobId = std::move(target);
    payload.status = status;
    return payload;
}

// Ids and summaries come from the index, so eventsView(1) holds one event called "Standup 0", the
// text the one-event row expects as its message body. A count of 0 leaves the list empty.
CalendarEventsViewPayload eventsView(int count)
{
    CalendarEventsViewPayload payload;
    for (int i = 0; i < count; ++i) {
        CalendarEventsViewPayload::CalendarEvent event;
        event.id = QString::number(i);
        event.summary = QStringLiteral("Standup %1").arg(i);
        payload.events.append(event);
    }
    return payload;
}

// The items all share one title because just their number matters to the body text: one item gives
// "Approval: Invoices", while 0 and 3 items add "(0 items)" and "(3 items)".
ApprovalRequestPayload approval(int items)
{
    ApprovalRequestPayload payload;
    payload.title = QStringLiteral("Invoices");
    for (int i = 0; i < items; ++i) {
        ApprovalRequestPayload::Item item;
        item.id = QString::number(i);
        item.title = QStringLiteral("Item");
        payload.items.append(item);
    }
    return payload;
}

// A reply thread turns the card into a reply. The same recipient and subject then read "Reply to
// Ann: Plan" instead of "Email to Ann: Plan".
EmailProposalPayload email(std::optional<QString> replyThread = std::nullopt)
{
    EmailProposalPayload payload;
    payload.to = {QStringLiteral("ann@example.com"), QStringLiteral("Ann")};
    payload.subject = QStringLiteral("Plan");
    payload.body = QStringLiteral("hi");
    payload.threadId = std::move(replyThread);
    return payload;
}

// As with email, the optional thread value selects the reply wording: "Slack Bo" without it,
// "Reply to Bo" with it.
SlackProposalPayload slack(std::optional<QString> threadTs = std::nullopt)
{
    SlackProposalPayload payload;
    payload.target = QStringLiteral("U123");
    payload.displayName = QStringLiteral("Bo");
    payload.body = QStringLiteral("hey");
    payload.threadTs = std::move(threadTs);
    return payload;
}

} // namespace

// Runs every kind of insert through one view model, so cards pile up from row to row. Each check
// therefore looks its card up by the returned id and not by its position in the list. Only one row
// inserts a scheduled-job card, which keeps superseding out of this test.
TEST_F(ChatViewModelProposals, EachInsertMakesItsKindBodyAndStatus)
{
    using Insert = std::function<ChatProposals::InsertedIds(ChatViewModel &)>;
    struct Row
    {
        // Streamed into every check, since a failure inside the shared loop would otherwise not
        // tell which row it belongs to.
        const char *name;
        // A callable instead of a payload, because the payloads have unrelated types and the
        // personal task goes through a method with other arguments.
        Insert insert;
        QString body;
        MessageKind kind;
        MessageStatus status;
    };
    // The lambdas below capture this id and the payloads by reference, so these locals must stay
    // alive until the loop has run the last row.
    const QString t = QStringLiteral("t1");
    CalendarProposalPayload calendar;
    calendar.title = QStringLiteral("Lunch");
    ReminderProposalPayload reminder;
    reminder.message = QStringLiteral("Call mum");
    ReplyTargetPickerPayload picker;
    // Two default candidates are enough, as the expected body shows just their number, "(2
    // options)".
    picker.candidates = {ReplyTargetPickerPayload::Candidate(), ReplyTargetPickerPayload::Candidate()};
    DriveProposalPayload drive;
    drive.summary = QStringLiteral("Save notes.txt");
    GmailModifyProposalPayload gmail;
    gmail.summary = QStringLiteral("Archive 3 mails");
    LinearIssueProposalPayload linear;
    linear.title = QStringLiteral("Fix login");
    BrowserHandoffProposalPayload handoff;
    handoff.site = QStringLiteral("shop.example");
    BrowserApprovalProposalPayload purchase;
    purchase.site = QStringLiteral("shop.example");
    purchase.total = QStringLiteral("$12.00");
    // Leaves the total unset, so the expected body drops the whole "— $12.00" part and keeps the
    // site.
    BrowserApprovalProposalPayload purchaseNoTotal;
    purchaseNoTotal.site = QStringLiteral("shop.example");
    VaultRequestProposalPayload vault;
    vault.site = QStringLiteral("bank.example");
    ConnectIntegrationPayload connect;
    connect.name = QStringLiteral("Acme CRM");
    IntegrationWritePayload write;
    write.summary = QStringLiteral("Create a lead");

    // Cards that wait for an answer start as pending. The events views and the personal task ask
    // for nothing and go in as sent. Singular, plural and zero counts have rows of their own
    // because the body wording changes between them.
    const std::vector<Row> rows{
        {"calendar", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, calendar); },
         QStringLiteral("Calendar event: Lunch"), MessageKind::calendarProposal, MessageStatus::pending},
        {"cron", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, cron(QStringLiteral("Brief"))); },
         QStringLiteral("Scheduled helper: Brief"), MessageKind::cronProposal, MessageStatus::pending},
        {"events view, none", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, eventsView(0)); },
         QStringLiteral("No events"), MessageKind::calendarEventsView, MessageStatus::sent},
        {"events view, one", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, eventsView(1)); },
         QStringLiteral("Standup 0"), MessageKind::calendarEventsView, MessageStatus::sent},
        {"events view, three", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, eventsView(3)); },
         QStringLiteral("3 events"), MessageKind::calendarEventsView, MessageStatus::sent},
        {"reminder", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, reminder); },
         QStringLiteral("Reminder: Call mum"), MessageKind::reminderProposal, MessageStatus::pending},
        {"email", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, email()); },
         QStringLiteral("Email to Ann: Plan"), MessageKind::emailProposal, MessageStatus::pending},
        {"email reply", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, email(QStringLiteral("g1"))); },
         QStringLiteral("Reply to Ann: Plan"), MessageKind::emailProposal, MessageStatus::pending},
        {"slack", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, slack()); }, QStringLiteral("Slack Bo"),
         MessageKind::slackProposal, MessageStatus::pending},
        {"slack reply", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, slack(QStringLiteral("1.2"))); },
         QStringLiteral("Reply to Bo"), MessageKind::slackProposal, MessageStatus::pending},
        {"reply picker", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, picker); },
         QStringLiteral("Pick which thread to reply in (2 options)"), MessageKind::replyTargetPicker,
         MessageStatus::pending},
        {"drive", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, drive); },
         QStringLiteral("Drive: Save notes.txt"), MessageKind::driveProposal, MessageStatus::pending},
        {"gmail modify", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, gmail); },
         QStringLiteral("Gmail: Archive 3 mails"), MessageKind::gmailModifyProposal, MessageStatus::pending},
        {"linear", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, linear); },
         QStringLiteral("Linear issue: Fix login"), MessageKind::linearIssueProposal, MessageStatus::pending},
        {"hand-off", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, handoff); },
         QStringLiteral("Browser: shop.example needs you — human check"), MessageKind::browserHandoffProposal,
         MessageStatus::pending},
        {"purchase", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, purchase); },
         QStringLiteral("Purchase: Approve purchase — $12.00 on shop.example"), MessageKind::browserApprovalProposal,
         MessageStatus::pending},
        {"purchase without total", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, purchaseNoTotal); },
         QStringLiteral("Purchase: Approve purchase on shop.example"), MessageKind::browserApprovalProposal,
         MessageStatus::pending},
        {"vault", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, vault); },
         QStringLiteral("Vault: ") + VaultRequestPlan::headline(vault.site), MessageKind::vaultRequestProposal,
         MessageStatus::pending},
        {"connect", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, connect); },
         QStringLiteral("Connect Acme CRM"), MessageKind::connectIntegration, MessageStatus::pending},
        {"integration write", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, write); },
         QStringLiteral("Integration write: Create a lead"), MessageKind::integrationWrite, MessageStatus::pending},
        {"approval, one item", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, approval(1)); },
         QStringLiteral("Approval: Invoices"), MessageKind::approvalRequest, MessageStatus::pending},
        {"approval, no items", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, approval(0)); },
         QStringLiteral("Approval: Invoices (0 items)"), MessageKind::approvalRequest, MessageStatus::pending},
        {"approval, three items", [&](ChatViewModel &vm) { return vm.proposals().insertCard(t, approval(3)); },
         QStringLiteral("Approval: Invoices (3 items)"), MessageKind::approvalRequest, MessageStatus::pending},
        {"personal task",
         [&](ChatViewModel &vm) {
             // Takes plain text and an optional due date instead of a ready payload; nullopt means
             // no due date.
             return vm.proposals().insertPersonalTask(t, QStringLiteral("Submit expenses"), std::nullopt);
         },
         QStringLiteral("Task added: Submit expenses"), MessageKind::personalTask, MessageStatus::sent},
    };
    for (const Row &row : rows) {
        // The returned thread is used from here on instead of t, because mail and Slack cards land
        // in the recipient's thread even when they are proposed in t1.
        const auto [threadId, messageId] = row.insert(vm());
        const ChatMessage *message = find(messageId);
        // Stops the test on a missing message, since the lines below dereference the pointer.
        ASSERT_TRUE(message) << row.name;
        EXPECT_EQ(message->body, row.body) << row.name;
        EXPECT_EQ(message->resolvedKind(), row.kind) << row.name;
        EXPECT_EQ(message->status, row.status) << row.name;
        EXPECT_EQ(message->role, MessageRole::assistant) << row.name;
        EXPECT_EQ(message->sessionId, threadId) << row.name;
        EXPECT_TRUE(message->payload.has_value()) << row.name;
        // Nothing is awaited between the insert and this lookup, so the card has to be in the
        // store by the time the insert returns.
        EXPECT_TRUE(storedMessage(threadId, messageId).has_value()) << row.name;
    }
}

// Covers values that an insert must pass through unchanged: a status other than pending inside the
// payload, and the date format of a personal task.
TEST_F(ChatViewModelProposals, APayloadsOwnStatusAndDatesAreStoredAsGiven)
{
    CalendarProposalPayload calendar;
    calendar.title = QStringLiteral("Lunch");
    calendar.status = ProposalStatus::failed;
    // The pair holds the thread id first and the message id second.
    const QString id = vm().proposals().insertCard(QStringLiteral("t1"), calendar).second;
    EXPECT_EQ(ProposalPayloadKinds::proposalStatus(*find(id)), ProposalStatus::failed);

    // A personal task's due date is a number of seconds since 2001.
    const QDateTime due = QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
    const QString task = vm().proposals().insertPersonalTask(QString(), QStringLiteral("Pay rent"), due).second;
    const QJsonObject document = QJsonDocument::fromJson(*find(task)->payload).object();
    // Midnight UTC on 2 January 2001 is one day after the start of that year: 24 * 3600 = 86400
    // seconds.
    EXPECT_EQ(document.value("dueAt").toDouble(), 86400.0);
    // Checks for the key itself, since contains would also be true for a key holding null. An open
    // task has to leave the key out.
    EXPECT_FALSE(document.contains("completedAt"));
}

TEST_F(ChatViewModelProposals, AnEmptyThreadIdMeansTheAssistantThreadMadeWhenMissing)
{
    // Rebuilds the thread list without the assistant thread, so the insert below cannot find one
    // and has to create it.
    QList<ChatSession> withoutAssistant;
    for (const ChatSession &s : vm().threads()) {
        if (!s.isAssistant())
            withoutAssistant.append(s);
    }
    vm().setThreads(withoutAssistant);
    CalendarProposalPayload calendar;
    calendar.title = QStringLiteral("Lunch");
    const auto [threadId, id] = vm().proposals().insertCard(QString(), calendar);
    EXPECT_EQ(threadId, ChatSession::assistantId);
    EXPECT_EQ(find(id)->sessionId, ChatSession::assistantId);
    // Guards the call to first() below, which needs a non-empty list.
    ASSERT_FALSE(vm().threads().isEmpty());
    // The newly made thread has to be at the front of the list, not merely somewhere in it.
    EXPECT_EQ(vm().threads().first().id, ChatSession::assistantId);
}

TEST_F(ChatViewModelProposals, MailAndSlackCardsGoToTheRecipientsThreadMirroredIntoTheOrigin)
{
    // The recipient's thread exists once the first card made it.
    const QString recipient = vm().proposals().insertCard(QStringLiteral("t1"), email()).first;
    // The rows below tell "elsewhere" from "the recipient's own thread", which means something
    // only if the two ids differ.
    ASSERT_NE(recipient, QStringLiteral("t1"));

    struct Row
    {
        const char *name;
        QString origin;
        // nullopt stands for no mirror at all, which the comparison below treats as different from
        // an empty list.
        std::optional<QStringList> mirrors;
    };
    const std::vector<Row> rows{
        {"proposed elsewhere", QStringLiteral("t1"), QStringList{QStringLiteral("t1")}},
        {"proposed in the recipient's own thread", recipient, std::nullopt},
        {"proposed with no thread: the assistant's", QString(), QStringList{ChatSession::assistantId}},
    };
    for (const Row &row : rows) {
        // Each pass adds another card for the same recipient. Getting the same thread id back
        // every time shows that the existing thread is reused and not made again.
        const auto [threadId, id] = vm().proposals().insertCard(row.origin, email());
        EXPECT_EQ(threadId, recipient) << row.name;
        EXPECT_EQ(find(id)->sessionId, recipient) << row.name;
        // The mirror follows the origin: t1 is mirrored into t1, an empty origin into the
        // assistant thread. When the origin is already the recipient's thread there is no mirror,
        // since the card would otherwise refer to its own thread.
        EXPECT_EQ(find(id)->mirrorThreadIds, row.mirrors) << row.name;
    }

    const auto [slackThread, slackId] = vm().proposals().insertCard(QStringLiteral("t1"), slack());
    // The Slack target has a thread apart from the mail recipient's, while the mirror rule stays
    // the same.
    EXPECT_NE(slackThread, recipient);
    EXPECT_EQ(find(slackId)->mirrorThreadIds, QStringList{QStringLiteral("t1")});
    for (const ChatSession &s : vm().threads()) {
        if (s.id == recipient || s.id == slackThread) {
            EXPECT_EQ(s.status, ThreadStatus::active) << s.id.toStdString();
        }
    }
}

// Two cards count as the same helper by target id when both have one that is not blank, and by
// name otherwise. Ids are compared without surrounding blanks, names without regard to case or
// extra blanks. Only a pending card in the same thread can be superseded.
TEST_F(ChatViewModelProposals, ANewScheduledJobCardSupersedesOnlyPendingCardsOfTheSameHelperInItsThread)
{
    struct Row
    {
        const char *name;
        QString earlierThread;
        CronProposalPayload earlier;
        CronProposalPayload incoming;
        bool superseded;
    };
    const QString t1 = QStringLiteral("t1");
    // In the first row "Morning  brief" and " morning brief " both come down to "morning brief",
    // so they match. " job-1" and "job-1 " match as ids although the names A and B differ, while
    // job-1 and job-2 keep two cards named A apart. A missing or blank id on either side hands the
    // decision to the names.
    const std::vector<Row> rows{
        {"name differing in case and blanks", t1, cron(QStringLiteral("Morning  brief")),
         cron(QStringLiteral(" morning brief ")), true},
        {"another name", t1, cron(QStringLiteral("Morning brief")), cron(QStringLiteral("Evening brief")), false},
        {"another thread", QStringLiteral("t2"), cron(QStringLiteral("Brief")), cron(QStringLiteral("Brief")), false},
        {"already applied", t1, cron(QStringLiteral("Brief"), std::nullopt, ProposalStatus::applied),
         cron(QStringLiteral("Brief")), false},
        {"already failed", t1, cron(QStringLiteral("Brief"), std::nullopt, ProposalStatus::failed),
         cron(QStringLiteral("Brief")), false},
        {"already rejected", t1, cron(QStringLiteral("Brief"), std::nullopt, ProposalStatus::rejected),
         cron(QStringLiteral("Brief")), false},
        {"equal target ids, other names", t1, cron(QStringLiteral("A"), QStringLiteral(" job-1")),
         cron(QStringLiteral("B"), QStringLiteral("job-1 ")), true},
        {"other target ids, same names", t1, cron(QStringLiteral("A"), QStringLiteral("job-1")),
         cron(QStringLiteral("A"), QStringLiteral("job-2")), false},
        {"one target id: the names decide", t1, cron(QStringLiteral("A"), QStringLiteral("job-1")),
         cron(QStringLiteral("a")), true},
        {"a blank target id counts as none", t1, cron(QStringLiteral("A"), QStringLiteral("  ")),
         cron(QStringLiteral("A"), QStringLiteral("job-2")), true},
    };
    for (const Row &row : rows) {
        // Names such as "Brief" and "A" return in several rows, so the list is emptied to keep
        // cards of earlier rows out of this one.
        vm().setMessages({});
        // The older card must go in first, because it is the second insert that looks for cards to
        // supersede.
        const QString earlier = vm().proposals().insertCard(row.earlierThread, row.earlier).second;
        const QString incoming = vm().proposals().insertCard(t1, row.incoming).second;
        // Decoded after both inserts, since the second one rewrites the payload of the first.
        const auto card = cronCard(earlier);
        ASSERT_TRUE(card) << row.name;
        EXPECT_EQ(vm().proposals().isSupersededCronCard(earlier), row.superseded) << row.name;
        if (row.superseded) {
            EXPECT_EQ(card->status, ProposalStatus::rejected) << row.name;
            // The link to the newer card is what separates a superseded card from one the user
            // rejected; both have the status rejected.
            EXPECT_EQ(card->supersededBy, incoming) << row.name;
            // Looking in t1 is enough here, as every row that expects a supersede puts its earlier
            // card in that thread.
            const auto stored = storedMessage(t1, earlier);
            ASSERT_TRUE(stored) << row.name;
            EXPECT_EQ(ProposalPayloadKinds::proposalStatus(*stored), ProposalStatus::rejected) << row.name;
        } else {
            // Compared with the status the row started with, so applied, failed and rejected cards
            // must keep theirs and not fall back to pending.
            EXPECT_EQ(card->status, row.earlier.status) << row.name;
            EXPECT_FALSE(card->supersededBy) << row.name;
        }
        // Holds for every row: the newest card stays open whether or not it replaced another.
        EXPECT_EQ(cronCard(incoming)->status, ProposalStatus::pending) << row.name;
    }
}

TEST_F(ChatViewModelProposals, OnlyACardReplacedByANewerOneReadsAsSuperseded)
{
    // This card is replaced by the next insert, which has the same name and thread.
    const QString first = vm().proposals().insertCard(QStringLiteral("t1"), cron(QStringLiteral("Brief"))).second;
    vm().proposals().insertCard(QStringLiteral("t1"), cron(QStringLiteral("Brief")));
    // Rejected from the start and alone with its name, so no newer card is linked to it. The
    // status by itself must not make it read as superseded.
    const QString userRejected
        = vm().proposals()
              .insertCard(QStringLiteral("t1"), cron(QStringLiteral("Other"), std::nullopt, ProposalStatus::rejected))
              .second;
    CalendarProposalPayload calendar;
    const QString notCron = vm().proposals().insertCard(QStringLiteral("t1"), calendar).second;

    EXPECT_TRUE(vm().proposals().isSupersededCronCard(first));
    EXPECT_FALSE(vm().proposals().isSupersededCronCard(userRejected));
    EXPECT_FALSE(vm().proposals().isSupersededCronCard(notCron));
    // An id that matches no message gives false, so callers need not check beforehand that the
    // message still exists.
    EXPECT_FALSE(vm().proposals().isSupersededCronCard(QStringLiteral("no-such-message")));
}

TEST_F(ChatViewModelProposals, PersistPayloadChangesOnlyThePayloadAndSkipsAGoneMessage)
{
    BrowserHandoffProposalPayload handoff;
    handoff.handoffId = QStringLiteral("h1");
    handoff.site = QStringLiteral("shop.example");
    const auto [threadId, id] = vm().proposals().insertCard(QStringLiteral("t1"), handoff);
    // A copy, not the pointer from find, because persistPayload changes the message in place and a
    // pointer would show the new state on both sides of the comparison.
    const ChatMessage before = *find(id);

    handoff.status = ProposalStatus::failed;
    handoff.errorMessage = QStringLiteral("Hand-off ended");
    vm().proposals().persistPayload(id, handoff);
    const ChatMessage after = *find(id);
    EXPECT_EQ(after.body, before.body);
    // The payload's own status has moved to failed by now, while the status of the chat message
    // around it stays as inserted. The two are separate values.
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.kind, before.kind);
    EXPECT_EQ(ProposalPayloadKinds::decodeAs<BrowserHandoffProposalPayload>(*after.payload), handoff);
    // List and store must hold the same payload after the write-back.
    EXPECT_EQ(storedMessage(threadId, id)->payload, after.payload);

    // A message deleted meanwhile is neither brought back nor saved.
    vm().setMessages({});
    // A status that differs from the one saved before, so a write that went through by mistake
    // would change the stored payload.
    handoff.status = ProposalStatus::applied;
    vm().proposals().persistPayload(id, handoff);
    EXPECT_FALSE(find(id));
    // Emptying the list did not touch the store, so the message is still there with its failed
    // payload, unchanged by the second call.
    EXPECT_EQ(storedMessage(threadId, id)->payload, after.payload);
}
