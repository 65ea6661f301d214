/*
 * Checks the actions that create, rename, flag, link and delete chat threads, and the record left
 * in a thread after a delivery. Each test replaces the harness view model's thread list, calls one
 * or more actions and then looks in up to three places: the list in memory, the store and the
 * requests that reached the backend. Saves are checked straight after the call, while uploads are
 * waited for. Dates are compared exactly, as they come from the harness clock.
 */
#include "tests/app/Chat/ChatViewModelFixture.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The view model is made in the constructor, before a test body runs, so tests put their threads
// in with setThreads instead of seeding the store. That call does not save the list, which is why
// a thread found in the store afterwards shows that the action under test saved it.
class ChatViewModelThreadAdmin : public ::testing::Test
{
protected:
    ChatViewModelThreadAdmin() { harness.make(); }

    ChatViewModel &vm() { return *harness.vm; }
    // Returns a copy, so a value taken before an action can be compared with one taken after it.
    // An unknown id marks the test as failed and gives back a default thread, and the test runs
    // on.
    ChatSession shown(const QString &id) const
    {
        for (const ChatSession &t : harness.vm->threads()) {
            if (t.id == id)
                return t;
        }
        ADD_FAILURE() << "no thread " << id.toStdString();
        return {};
    }
    // Reads the store again on each call. An unknown id is an ordinary result here, because
    // several tests assert that nothing was saved.
    std::optional<ChatSession> stored(const QString &id) const
    {
        for (const ChatSession &t : harness.store.listSessions()) {
            if (t.id == id)
                return t;
        }
        return std::nullopt;
    }
    // Counts what has arrived so far; an upload still on its way is not included, so a check that
    // nothing was sent should use the settled count below.
    int sessionUploads() const { return harness.requestsTo("POST", "/chat/sessions"); }
    // The stand-in has seen every upload the view model started before this call.
    int sessionUploadsSettled()
    {
        waitForTask(harness.secondDevice.pullSessions());
        // The predicate is never true, so this runs the event loop for its full time limit and
        // lets late uploads arrive.
        processEventsUntil([] { return false; }, 20);
        return sessionUploads();
    }
    QDateTime now() const { return harness.clock.clock.now(); }

    ChatViewModelHarness harness;
};

// MARK: - find or create

struct FindCase
{
    // Used as the test's name suffix, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char *name;
    QString recipient;
    ThreadChannel channel;
    std::optional<QString> found; // id of the thread found; none: a new one is made
};

class FindOrCreate : public ChatViewModelThreadAdmin, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(FindOrCreate, MatchesChannelAndRecipientIgnoringCase)
{
    const FindCase &row = GetParam();
    // The list holds the awkward candidates: two slack threads whose recipients differ only in
    // case, one thread without a channel, one without a recipient, and the assistant thread, which
    // has a recipient name like any delegation.
    vm().setThreads(
        {fixtureThread(QStringLiteral("assistant"), 9, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
         fixtureThread(QStringLiteral("slack-marlo"), 5, ThreadChannel::slack, QStringLiteral("Marlo")),
         fixtureThread(QStringLiteral("legacy-sam"), 4, std::nullopt, QStringLiteral("Sam")),
         fixtureThread(QStringLiteral("nameless"), 3, ThreadChannel::email, std::nullopt),
         fixtureThread(QStringLiteral("slack-marlo-2"), 2, ThreadChannel::slack, QStringLiteral("MARLO"))});
    const QList<ChatSession> before = vm().threads();

    const ChatSession result = vm().createOrFindThread(row.recipient, QStringLiteral("@h"), row.channel);

    if (row.found) {
        EXPECT_EQ(result.id, *row.found);
        EXPECT_EQ(vm().threads(), before) << "nothing saved, uploaded or reordered";
        EXPECT_FALSE(stored(result.id));
        // An unwanted upload could arrive after the call returns, so the settled count is used to
        // prove that none was sent.
        EXPECT_EQ(sessionUploadsSettled(), 0);
        return;
    }
    EXPECT_EQ(vm().threads().size(), before.size() + 1);
    EXPECT_EQ(vm().threads().first(), result) << "a new thread stands above the assistant thread";
    EXPECT_EQ(result.title, row.recipient);
    EXPECT_EQ(result.recipientName, row.recipient);
    EXPECT_EQ(result.recipientHandle, QStringLiteral("@h"));
    EXPECT_EQ(result.channel, row.channel);
    EXPECT_EQ(result.pinned, false);
    EXPECT_EQ(result.status, ThreadStatus::active);
    EXPECT_EQ(result.updatedAt, now());
    EXPECT_FALSE(result.externalThreadRef);
    // The store returns an optional, so a thread that was not saved fails this comparison as well
    // as one saved with different fields.
    EXPECT_EQ(stored(result.id), result);
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions"));
}

// For "marlo" on slack both slack-marlo and slack-marlo-2 match without regard to case, and the
// one earlier in the list wins. For "sam" the thread without a channel is treated as an assistant
// one and found. "Ondi" equals the assistant thread's channel and recipient, yet a new thread is
// made. "nameless" is only that thread's id: with no recipient there is nothing to match, so a new
// thread is made here too.
INSTANTIATE_TEST_SUITE_P(Rows, FindOrCreate,
                         ::testing::Values(FindCase{"LowerCaseFindsTheFirstMatch", QStringLiteral("marlo"),
                                                    ThreadChannel::slack, QStringLiteral("slack-marlo")},
                                           FindCase{"SameNameOnAnotherChannelIsNew", QStringLiteral("Marlo"),
                                                    ThreadChannel::email, std::nullopt},
                                           FindCase{"NoChannelCountsAsAssistant", QStringLiteral("sam"),
                                                    ThreadChannel::assistant, QStringLiteral("legacy-sam")},
                                           FindCase{"TheAssistantThreadIsNeverADelegation", QStringLiteral("Ondi"),
                                                    ThreadChannel::assistant, std::nullopt},
                                           FindCase{"ARecipientlessThreadIsNeverMatched", QStringLiteral("nameless"),
                                                    ThreadChannel::email, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

// MARK: - changes of one thread

struct RenameCase
{
    const char *name;
    QString threadId;
    QString newTitle;
    QString expectedTitle; // empty: nothing happens
    // Not looked at when the expected title is empty, as the test returns before that check.
    std::optional<QString> expectedRecipient;
};

class Rename : public ChatViewModelThreadAdmin, public ::testing::WithParamInterface<RenameCase>
{
};

TEST_P(Rename, TrimsAndKeepsTheRecipientOfADelegationInStep)
{
    const RenameCase &row = GetParam();
    // The project gets a recipient, Q3, only so that a rename which wrongly carried over to it
    // would show.
    ChatSession project = fixtureThread(QStringLiteral("p1"), 3, ThreadChannel::project, QStringLiteral("Q3"));
    vm().setThreads(
        {fixtureThread(QStringLiteral("assistant"), 9, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
         fixtureThread(QStringLiteral("d1"), 5, ThreadChannel::slack, QStringLiteral("Marlo")), project});
    const ChatSession before = shown(row.threadId);

    vm().renameThread(row.threadId, row.newTitle);

    const ChatSession after = shown(row.threadId);
    // The row that expects nothing ends here: the thread must equal its earlier copy, date
    // included, and must not have reached the store.
    if (row.expectedTitle.isEmpty()) {
        EXPECT_EQ(after, before);
        EXPECT_FALSE(stored(row.threadId));
        return;
    }
    EXPECT_EQ(after.title, row.expectedTitle);
    EXPECT_EQ(after.recipientName, row.expectedRecipient);
    EXPECT_EQ(after.updatedAt, now());
    EXPECT_EQ(stored(row.threadId), after);
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions"));
}

// "  Marlo Kent\n" loses its blanks at both ends, and the slack thread takes the result as title
// and recipient. The project renamed to Q4 keeps the recipient Q3, and the assistant renamed to
// Helper keeps Ondi, so the recipient follows the title only in a delegation.
INSTANTIATE_TEST_SUITE_P(Rows, Rename,
                         ::testing::Values(RenameCase{"BlanksOnlyDoNothing", QStringLiteral("d1"),
                                                      QStringLiteral(" \n\t "), QString(), std::nullopt},
                                           RenameCase{"DelegationFollowsWithItsRecipient", QStringLiteral("d1"),
                                                      QStringLiteral("  Marlo Kent\n"), QStringLiteral("Marlo Kent"),
                                                      QStringLiteral("Marlo Kent")},
                                           RenameCase{"ProjectChangesOnlyTheTitle", QStringLiteral("p1"),
                                                      QStringLiteral("Q4"), QStringLiteral("Q4"), QStringLiteral("Q3")},
                                           RenameCase{"AssistantChangesOnlyTheTitle", QStringLiteral("assistant"),
                                                      QStringLiteral("Helper"), QStringLiteral("Helper"),
                                                      QStringLiteral("Ondi")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatViewModelThreadAdmin, NamedChangesSetTheirFieldInPlaceWithoutResorting)
{
    vm().setThreads(
        {fixtureThread(QStringLiteral("assistant"), 9, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
         fixtureThread(QStringLiteral("old"), 1), fixtureThread(QStringLiteral("new"), 5)});
    const QDateTime until = fixtureTime(600);

    // Four separate setters act on the same thread. Each one must keep what the earlier ones set,
    // since all four fields are checked together on the final thread.
    vm().setPinned(QStringLiteral("old"), true);
    vm().setThreadStatus(QStringLiteral("old"), ThreadStatus::closed);
    vm().setNotificationMute(QStringLiteral("old"), until);
    vm().setNotificationSound(QStringLiteral("old"), false);

    ChatSession old = shown(QStringLiteral("old"));
    EXPECT_EQ(idsOf(vm().threads()), (QStringList{"assistant", "old", "new"})) << "the list is not re-sorted";
    EXPECT_EQ(old.pinned, true);
    EXPECT_EQ(old.status, ThreadStatus::closed);
    EXPECT_EQ(old.notificationMutedUntil, until);
    EXPECT_EQ(old.notificationSoundEnabled, false);
    EXPECT_EQ(old.updatedAt, now());
    EXPECT_EQ(stored(QStringLiteral("old")), old);
    // Each setter uploads on its own, so four calls make four requests; they are not merged into
    // one.
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions", 4));

    // Passing no date is how a mute is lifted.
    vm().setNotificationMute(QStringLiteral("old"), std::nullopt);
    EXPECT_FALSE(shown(QStringLiteral("old")).notificationMutedUntil);

    const QList<ChatSession> before = vm().threads();
    // An unknown id must neither fail nor add a thread.
    vm().setPinned(QStringLiteral("gone"), true);
    EXPECT_EQ(vm().threads(), before);
}

TEST_F(ChatViewModelThreadAdmin, MarkingAStatusResortsWhereSettingItDoesNot)
{
    const QList<ChatSession> threads{
        fixtureThread(QStringLiteral("assistant"), 0, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
        fixtureThread(QStringLiteral("pinned-old"), 1, ThreadChannel::slack, std::nullopt, true),
        fixtureThread(QStringLiteral("recent"), 8), fixtureThread(QStringLiteral("older"), 3)};

    vm().setThreads(threads);
    vm().setThreadStatus(QStringLiteral("older"), ThreadStatus::newReply);
    EXPECT_EQ(idsOf(vm().threads()), (QStringList{"assistant", "pinned-old", "recent", "older"}));

    // The same starting list is put back, so both calls begin from equal dates and statuses and
    // only the method differs.
    vm().setThreads(threads);
    vm().markThreadStatus(QStringLiteral("older"), ThreadStatus::newReply);
    // The thread "older" starts with date 3 and can pass "recent" with date 8 only if marking also
    // gives it a later date before the sort. It still stays below pinned-old, whose pin outweighs
    // its date 1.
    EXPECT_EQ(idsOf(vm().threads()), (QStringList{"assistant", "pinned-old", "older", "recent"}));
    EXPECT_EQ(shown(QStringLiteral("older")).status, ThreadStatus::newReply);
    EXPECT_EQ(stored(QStringLiteral("older")), shown(QStringLiteral("older")));
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions", 2));
}

TEST_F(ChatViewModelThreadAdmin, AnExternalReferenceIsRecordedOnceWithoutTouchingTheDate)
{
    vm().setThreads(
        {fixtureThread(QStringLiteral("assistant"), 9, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
         fixtureThread(QStringLiteral("d1"), 2)});

    vm().attachExternalRef(QStringLiteral("d1"), QStringLiteral("C123"), QStringLiteral("1700000000.1"));
    const ChatSession linked = shown(QStringLiteral("d1"));
    EXPECT_EQ(linked.externalThreadRef, QStringLiteral("C123"));
    // The link is bookkeeping and not activity in the thread, so the date stays at 2 and the
    // thread does not move up in a sorted list.
    EXPECT_EQ(linked.updatedAt, fixtureTime(2));
    EXPECT_EQ(stored(QStringLiteral("d1")), linked);
    // The mirror is told which message of the external thread has been seen: thread id, reference
    // and time stamp.
    EXPECT_EQ(harness.slackMirror.seen,
              (QList<RecordingSlackMirror::SeenTs>{{"d1", "C123", "1700000000.1", std::nullopt}}));
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions"));

    // The same reference again: no save, no upload, no time stamp.
    harness.store.deleteSession(QStringLiteral("d1"));
    vm().attachExternalRef(QStringLiteral("d1"), QStringLiteral("C123"), QStringLiteral("1700000099.9"));
    EXPECT_FALSE(stored(QStringLiteral("d1")));
    // The second call carries a newer time stamp, but since the reference is unchanged that stamp
    // is not passed on either.
    EXPECT_EQ(harness.slackMirror.seen.size(), 1);
    EXPECT_EQ(sessionUploadsSettled(), 1);

    // A different reference does replace the first one; only a repeat of the same value is
    // ignored.
    vm().attachExternalRef(QStringLiteral("d1"), QStringLiteral("C999"), std::nullopt);
    EXPECT_EQ(shown(QStringLiteral("d1")).externalThreadRef, QStringLiteral("C999"));
    EXPECT_EQ(harness.slackMirror.seen.size(), 1) << "no time stamp without one";
}

// MARK: - delete

TEST_F(ChatViewModelThreadAdmin, DeletingTheSelectedThreadTakesItsMessagesAndSelectsTheAssistant)
{
    ChatSession doomed = fixtureThread(QStringLiteral("d1"), 2);
    // The second device puts the thread on the backend first, so that the deletion has something
    // to remove there.
    waitForTask(harness.secondDevice.uploadSession(doomed));
    harness.store.saveSession(doomed);
    const ChatMessage mine(QStringLiteral("m1"), QStringLiteral("d1"), MessageRole::user, QStringLiteral("hi"),
                           MessageStatus::sent, fixtureTime(1));
    const ChatMessage other(QStringLiteral("m2"), QStringLiteral("assistant"), MessageRole::user, QStringLiteral("yo"),
                            MessageStatus::sent, fixtureTime(1));
    vm().setThreads(
        {fixtureThread(QStringLiteral("assistant"), 9, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
         doomed});
    vm().setMessages({mine, other});
    vm().selectThread(QStringLiteral("d1"));
    // Forgets the requests made while setting up, so the check below sees only what the deletion
    // sends.
    harness.backend.clearRequests();

    vm().deleteThread(QStringLiteral("d1"));

    EXPECT_EQ(idsOf(vm().threads()), QStringList{"assistant"});
    // Only the message of the deleted thread goes; the one in the assistant thread must survive.
    EXPECT_EQ(vm().messages(), QList<ChatMessage>{other});
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("assistant"));
    EXPECT_FALSE(stored(QStringLiteral("d1")));
    EXPECT_EQ(harness.slackMirror.evicted, QStringList{"d1"});
    EXPECT_TRUE(harness.waitForRequest("DELETE", "/chat/sessions/d1"));
    // The second device now pulls an empty list, so the thread uploaded at the start is gone from
    // the backend and not just from this view model.
    EXPECT_TRUE(waitForTask(harness.secondDevice.pullSessions()).isEmpty());
}

TEST_F(ChatViewModelThreadAdmin, TheAssistantThreadAndUnknownThreadsAreNeverDeleted)
{
    const QList<ChatSession> before = vm().threads();
    const QString current = vm().currentThreadId();
    vm().deleteThread(QStringLiteral("assistant"));
    vm().deleteThread(QStringLiteral("nope"));
    EXPECT_EQ(vm().threads(), before);
    EXPECT_EQ(vm().currentThreadId(), current);
    // A refused deletion must stop before its side effects, so the mirror is not told to forget a
    // thread either.
    EXPECT_TRUE(harness.slackMirror.evicted.isEmpty());
    EXPECT_TRUE(stored(QStringLiteral("assistant")));
}

TEST_F(ChatViewModelThreadAdmin, DeletingAnotherThreadKeepsTheSelection)
{
    vm().setThreads(
        {fixtureThread(QStringLiteral("assistant"), 9, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
         fixtureThread(QStringLiteral("a"), 2), fixtureThread(QStringLiteral("b"), 1)});
    vm().selectThread(QStringLiteral("a"));
    vm().deleteThread(QStringLiteral("b"));
    // Only deleting the selected thread moves the selection to the assistant; here "a" is selected
    // and "b" goes.
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("a"));
}

// MARK: - sent record

TEST_F(ChatViewModelThreadAdmin, ADeliveryLeavesASentRecordAndAwaitsTheReply)
{
    // With date 2 the thread d1 starts below "newer" with date 8, so its rise to second place in
    // the check below shows that the delivery updated its date and sorted the list.
    vm().setThreads(
        {fixtureThread(QStringLiteral("assistant"), 9, ThreadChannel::assistant, QStringLiteral("Ondi"), true),
         fixtureThread(QStringLiteral("newer"), 8), fixtureThread(QStringLiteral("d1"), 2)});

    vm().insertSent(QStringLiteral("d1"), ThreadChannel::slack, QStringLiteral("Marlo"));

    const QList<ChatMessage> inThread = vm().messages(QStringLiteral("d1"));
    ASSERT_EQ(inThread.size(), 1);
    const ChatMessage sent = inThread.first();
    EXPECT_EQ(sent.role, MessageRole::assistant);
    EXPECT_EQ(sent.kind, MessageKind::sent);
    EXPECT_EQ(sent.status, MessageStatus::sent);
    EXPECT_EQ(sent.body, QStringLiteral("Delivered to Marlo · Slack"));
    // The body is only the readable line; channel, recipient and delivery time travel in the JSON
    // payload, which is decoded here to compare the fields.
    const SentPayload payload = JsonDecoder::plain().decode<SentPayload>(*sent.payload);
    EXPECT_EQ(payload, (SentPayload{ThreadChannel::slack, QStringLiteral("Marlo"), now()}));
    EXPECT_EQ(shown(QStringLiteral("d1")).status, ThreadStatus::awaitingReply);
    EXPECT_EQ(idsOf(vm().threads()), (QStringList{"assistant", "d1", "newer"}));
    EXPECT_TRUE(harness.waitForRequest("POST", "/chat/sessions/d1/messages"));
}

struct ChannelNameCase
{
    ThreadChannel channel;
    // Serves both as the text expected in the body and as the test's name suffix, so a label with
    // a space or punctuation would need a separate field for the suffix.
    const char *name;
};

class SentRecordChannelNames : public ChatViewModelThreadAdmin, public ::testing::WithParamInterface<ChannelNameCase>
{
};

TEST_P(SentRecordChannelNames, NameTheChannel)
{
    // The record goes into the assistant thread for each row, so the name in the text has to come
    // from the channel passed in and not from the thread's own channel.
    vm().insertSent(QStringLiteral("assistant"), GetParam().channel, QStringLiteral("Sam"));
    const QList<ChatMessage> inThread = vm().messages(QStringLiteral("assistant"));
    ASSERT_FALSE(inThread.isEmpty());
    EXPECT_EQ(inThread.last().body, QStringLiteral("Delivered to Sam · ") + QString::fromUtf8(GetParam().name));
}

// The assistant channel is the one whose label is not a form of its enumerator: it is shown as
// "Ondi". A new channel needs its own row here to have its label checked.
INSTANTIATE_TEST_SUITE_P(
    Rows, SentRecordChannelNames,
    ::testing::Values(ChannelNameCase{ThreadChannel::assistant, "Ondi"}, ChannelNameCase{ThreadChannel::slack, "Slack"},
                      ChannelNameCase{ThreadChannel::imessage, "iMessage"},
                      ChannelNameCase{ThreadChannel::email, "Email"}, ChannelNameCase{ThreadChannel::sms, "SMS"},
                      ChannelNameCase{ThreadChannel::outlook, "Outlook"},
                      ChannelNameCase{ThreadChannel::teams, "Teams"}, ChannelNameCase{ThreadChannel::linear, "Linear"},
                      ChannelNameCase{ThreadChannel::notion, "Notion"},
                      ChannelNameCase{ThreadChannel::project, "Project"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
