/*
 * Checks how the chat view model builds its threads and messages from the store, orders and
 * selects them, polls in the background and moves to another account. Most tests seed the store
 * and then call vm(), which makes the view model on first use; dropViewModel() followed by vm()
 * stands for a restart over the same store. The keyring tests also swap the shared keychain or the
 * key itself and clear the cached chat keys, so that whether the history opens depends on what the
 * keychain answers at that point.
 */
#include "tests/app/Chat/ChatViewModelFixture.h"

#include "app/Chat/InterruptedTurn.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "tests/support/HeldKeychainItems.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>

#include <algorithm>

using namespace quillstead;
using namespace quillstead::test;

namespace {

using ChatViewModelStateTest = ChatViewModelFixture;

TEST_F(ChatViewModelStateTest, AnEmptyStoreGetsTheTwoStandingThreadsSaved)
{
    EXPECT_EQ(idsOf(vm().threads()), QStringList({ChatSession::assistantId, ChatSession::catchupId}));
    EXPECT_EQ(vm().currentThreadId(), ChatSession::assistantId);
    EXPECT_EQ(vm().activeView(), ChatViewModel::AppView::thread);
    EXPECT_TRUE(vm().messages().isEmpty());
    // Asks the store itself, so standing threads that existed only in the view model's memory
    // would fail here.
    EXPECT_EQ(idsOf(store().listSessions()).size(), 2);
    const ChatSession assistant = vm().threads().first();
    EXPECT_EQ(assistant.title, QStringLiteral("Ondi"));
    EXPECT_EQ(assistant.pinned, true);
    EXPECT_EQ(assistant.channel, ThreadChannel::assistant);
}

TEST_F(ChatViewModelStateTest, StandingThreadsJoinWhatTheStoreHolds)
{
    struct Case
    {
        const char *name;
        QList<ChatSession> stored;
        QStringList expected;
    };
    ChatSession catchup = ChatSession::catchup();
    catchup.updatedAt = at(500);
    ChatSession assistant = ChatSession::assistant();
    assistant.updatedAt = at(1);
    // In the first case the stored dates 500, 10 and 1 give catchup, old, pinned-old, and the
    // assistant is only put in front: pinned-old stays last despite its pin. In the second the
    // assistant is stored with date 1, behind 30, 20 and 5, so the list is sorted: assistant, then
    // pin (5) for its pin, then a (30) and b (20). The catch-up thread made afterwards goes in
    // second place.
    const std::vector<Case> cases{
        // The store lists the latest update first.
        {"catch-up stored without the assistant: the assistant goes first, nothing re-sorted",
         {thread("old", 10), catchup, thread("pinned-old", 1, true)},
         {ChatSession::assistantId, ChatSession::catchupId, "old", "pinned-old"}},
        {"the assistant behind others: sorted, pinned next, then the latest; catch-up made after it",
         {thread("b", 20), thread("pin", 5, true), assistant, thread("a", 30)},
         {ChatSession::assistantId, ChatSession::catchupId, "pin", "a", "b"}},
    };
    for (const Case &c : cases) {
        // Without this the vm() call below would hand back the previous case's view model, which
        // has already read its threads.
        dropViewModel();
        // The previous view model saved its standing threads as well, so the whole store is
        // emptied and not just the rows of the last case.
        for (const ChatSession &s : store().listSessions())
            store().deleteSession(s.id);
        for (const ChatSession &s : c.stored)
            store().saveSession(s);
        EXPECT_EQ(idsOf(vm().threads()), c.expected) << c.name;
    }
}

TEST_F(ChatViewModelStateTest, LoadingKeepsTheNewest200OfEachThread)
{
    // One message over the limit: ids run from big-000 to big-200 in creation order, so dropping
    // the oldest leaves big-001 to big-200, which is 200. Padding to three digits keeps the ids
    // the same length.
    for (int i = 0; i < 201; ++i)
        store().saveMessage(
            stored(QStringLiteral("big-%1").arg(i, 3, 10, QLatin1Char('0')), ChatSession::assistantId, i));
    for (int i = 0; i < 200; ++i)
        store().saveMessage(
            stored(QStringLiteral("full-%1").arg(i, 3, 10, QLatin1Char('0')), ChatSession::catchupId, i));

    const QList<ChatMessage> big = vm().messages(ChatSession::assistantId);
    ASSERT_EQ(big.size(), 200);
    EXPECT_EQ(big.first().id, QStringLiteral("big-001")) << "the oldest one is left out";
    // Exactly 200 is the edge at which nothing is dropped. The two threads hold 401 messages
    // together, so this also shows that the limit counts per thread and not over the whole store.
    const QList<ChatMessage> full = vm().messages(ChatSession::catchupId);
    EXPECT_EQ(full.size(), 200);
}

TEST_F(ChatViewModelStateTest, LoadingSettlesRepliesAnEarlierRunLeftStreaming)
{
    // An assistant reply with some text is settled as sent, and the space at its end is trimmed.
    store().saveMessage(stored("typed", ChatSession::assistantId, 1, MessageRole::assistant, MessageStatus::sending,
                               QStringLiteral("half an answer ")));
    // Blanks count as no text: after trimming nothing is left, so this reply becomes failed and
    // gets the notice as its body.
    store().saveMessage(stored("empty", ChatSession::assistantId, 2, MessageRole::assistant, MessageStatus::sending,
                               QStringLiteral("  ")));
    // A user message in the same state must keep it, since only assistant replies are settled by
    // loading.
    store().saveMessage(stored("user", ChatSession::assistantId, 3, MessageRole::user, MessageStatus::sending));

    ASSERT_TRUE(find("typed") && find("empty") && find("user"));
    EXPECT_EQ(find("typed")->status, MessageStatus::sent);
    EXPECT_EQ(find("typed")->body, QStringLiteral("half an answer"));
    EXPECT_EQ(find("empty")->status, MessageStatus::failed);
    EXPECT_EQ(find("empty")->body, InterruptedTurn::interruptedNotice);
    EXPECT_EQ(find("user")->status, MessageStatus::sending);

    // Settled rows are saved: the next run finds them settled.
    dropViewModel();
    ASSERT_TRUE(find("empty"));
    EXPECT_EQ(find("empty")->status, MessageStatus::failed);
}

// A new run whose keyring has not answered yet: the chat key is not in memory and every keychain call
// waits until `held` is released. The fixture's keychain is back when it goes.
struct KeyringNotAnswered
{
    // The order in the body matters. The cached key goes first, or history could be opened from
    // memory without asking the keychain. The held items are installed and put on hold before
    // startLoading, so that the load's own calls are already caught by the hold.
    KeyringNotAnswered(const QString &tokensPath, InMemoryKeychainItems &items)
        : keychain(QStringLiteral("client-1"), tokensPath)
        , held(items)
        , items(items)
    {
        ChatCrypto::clearCachedKeys();
        KeychainBackend::setItems(&held);
        held.hold();
        keychain.startLoading();
    }
    // Calls wait until the release, so it comes before the drain. The backend keeps a pointer to
    // the held items, so it must be pointed back at the fixture's items before this object's
    // members are destroyed.
    ~KeyringNotAnswered()
    {
        held.release();
        keychain.drain();
        KeychainBackend::setItems(&items);
    }

    KeychainStore keychain;
    // Declared after the keychain, so it is destroyed before it: the shared instance stops
    // pointing at this keychain while the keychain still exists.
    SharedInstance<KeychainStore>::ScopedOverride installed{&keychain};
    HeldKeychainItems held;
    InMemoryKeychainItems &items;
};

// At a start the keyring has not answered yet, so the chat key cannot be read: the history kept on
// this computer shows once it has, beside what came meanwhile, and a copy already shown stays as it is.
TEST_F(ChatViewModelStateTest, TheStoredHistoryShowsOnceTheKeyringAnswers)
{
    // These rows are saved while the fixture's key can still be read. Saving them after the
    // keyring is put on hold would leave nothing sealed on disk for the test to find later.
    store().saveMessage(stored("asked", ChatSession::assistantId, 1));
    store().saveMessage(stored("cut", ChatSession::assistantId, 2, MessageRole::assistant, MessageStatus::failed,
                               QStringLiteral("half an answer")));
    store().saveMessage(stored("elsewhere", ChatSession::catchupId, 3));
    KeyringNotAnswered keyring(env.paths.dir.filePath(QStringLiteral("tokens.json")), env.keychain);
    vm();
    EXPECT_TRUE(vm().messages().isEmpty()) << "read before the keyring answered";
    // Scripts the reply to the next typed message: one piece of text, then the end of the turn. A
    // turn can thus finish while the keyring is still silent.
    source->scripts.push_back({TurnStep::of(ChatStreamEvent::delta(QStringLiteral("Hi"))),
                               TurnStep::of(ChatStreamEvent::done(QStringLiteral("Hi"), 1, 1))});
    const std::optional<QString> sent = type(QStringLiteral("meanwhile"));
    ASSERT_TRUE(sent && settle());

    // Nothing is asked of the view model after the release; it has to notice the keyring's answer
    // through the event loop and load the history itself.
    keyring.held.release();
    ASSERT_TRUE(processEventsUntil([&] { return find("asked") != nullptr; }));
    const QStringList shown = idsOf(vm().messages(ChatSession::assistantId));
    // Four are the two stored rows of this thread, the typed message and its reply. The reply's id
    // is not known to the test, so only the first three are compared by id.
    ASSERT_EQ(shown.size(), 4) << shown.join(u',').toStdString();
    EXPECT_EQ(shown.mid(0, 3), QStringList({"asked", "cut", *sent})) << "in the order they were written";
    EXPECT_EQ(find("cut")->body, QStringLiteral("half an answer"));
    EXPECT_EQ(find("cut")->status, MessageStatus::failed);
    // The catch-up thread is not the selected one, yet its history must be loaded too.
    EXPECT_TRUE(find("elsewhere"));
}

// What this run said before the keyring answered had no key to be sealed with: it reaches the disk once
// the keyring answers, though nothing changes it again, and survives a restart.
TEST_F(ChatViewModelStateTest, MessagesOfTheRunBeforeTheKeyringAnsweredAreSavedOnceItDoes)
{
    KeyringNotAnswered keyring(env.paths.dir.filePath(QStringLiteral("tokens.json")), env.keychain);
    vm();
    source->scripts.push_back({TurnStep::of(ChatStreamEvent::delta(QStringLiteral("Hi"))),
                               TurnStep::of(ChatStreamEvent::done(QStringLiteral("Hi"), 1, 1))});
    const std::optional<QString> sent = type(QStringLiteral("before the keyring"));
    ASSERT_TRUE(sent && settle());
    const QStringList shown = idsOf(vm().messages(ChatSession::assistantId));
    // The typed message and its reply, both held in memory only so far; their ids are what the
    // disk is compared with below.
    ASSERT_EQ(shown.size(), 2) << shown.join(u',').toStdString();

    keyring.held.release();
    keyring.keychain.drain();
    // Both written in one tick: the disk's order between them is not the thread's.
    const auto onDisk = [&] {
        const QStringList ids = idsOf(store().listMessages(ChatSession::assistantId));
        return QSet<QString>(ids.cbegin(), ids.cend());
    };
    ASSERT_TRUE(processEventsUntil([&] { return onDisk() == QSet<QString>(shown.cbegin(), shown.cend()); }))
        << "on disk: " << idsOf(store().listMessages(ChatSession::assistantId)).join(u',').toStdString();
    const QList<ChatMessage> kept = store().listMessages(ChatSession::assistantId);
    // The reply's id is not known in advance, so it is found as the row that is not the typed
    // message.
    const auto reply = std::find_if(kept.cbegin(), kept.cend(), [&](const ChatMessage &m) { return m.id != *sent; });
    ASSERT_NE(reply, kept.cend());
    EXPECT_EQ(reply->body, QStringLiteral("Hi"));
}

// A keyring left locked at login (its unlock prompt had nobody to answer it): the history and the chat
// key stay out of reach while it is locked, what is said meanwhile is kept in the thread, and once the
// person unlocks it and tries again both the stored history and what was said meanwhile are on disk.
TEST_F(ChatViewModelStateTest, AKeyringLockedAtTheStartGivesTheHistoryOnceUnlockedAndTriedAgain)
{
    store().saveMessage(stored("earlier", ChatSession::assistantId, 1));
    KeychainStore keychain(QStringLiteral("client-1"), env.paths.dir.filePath(QStringLiteral("tokens.json")));
    const SharedInstance<KeychainStore>::ScopedOverride installed(&keychain);
    ChatCrypto::clearCachedKeys();
    // From here on reads of the keychain fail as locked, until the status is set back to 0 further
    // down.
    env.keychain.setReadFailure(false, KeychainStatus::locked);
    keychain.startLoading();
    // Loading comes to an end even though the keyring is locked, so the view model starts here
    // with a keychain that has answered but has given no key. That differs from the held keyring
    // above, which has not answered at all.
    ASSERT_TRUE(processEventsUntil([&] { return keychain.isLoaded() && keychain.isSettled(); }));
    vm();
    EXPECT_TRUE(vm().messages().isEmpty());
    source->scripts.push_back({TurnStep::of(ChatStreamEvent::delta(QStringLiteral("Hi"))),
                               TurnStep::of(ChatStreamEvent::done(QStringLiteral("Hi"), 1, 1))});
    const std::optional<QString> sent = type(QStringLiteral("while locked"));
    ASSERT_TRUE(sent && settle());

    keychain.rememberAgain(); // still locked
    ASSERT_TRUE(processEventsUntil([&] { return keychain.isSettled(); }));
    // A second try that fails must leave the thread as it was: the stored row is still missing,
    // and the later try has to work all the same.
    EXPECT_FALSE(find("earlier"));

    env.keychain.setReadFailure(false, 0);
    keychain.rememberAgain();
    ASSERT_TRUE(processEventsUntil([&] { return find("earlier") != nullptr; }));
    EXPECT_TRUE(find(*sent)) << "what was said while it was locked stays in the thread";
    ASSERT_TRUE(processEventsUntil([&] {
        const QStringList ids = idsOf(store().listMessages(ChatSession::assistantId));
        // Three rows are the earlier one, the message typed while locked and its reply. The new
        // rows must join the stored history and not replace it.
        return ids.size() == 3 && ids.contains(*sent);
    })) << idsOf(store().listMessages(ChatSession::assistantId)).join(u',').toStdString();
    keychain.drain();
}

// The keyring's chat key was replaced: the history here opens with none of it. It is kept aside whole
// and the person told, and what is said from now on is a history of its own that a restart finds.
TEST_F(ChatViewModelStateTest, AChatKeyThatDoesNotOpenTheHistoryKeepsItAsideAndSaysSo)
{
    // A health object of the test's own takes the shared place, so the reports counted below come
    // from this test alone.
    StorageHealth health;
    const SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    store().saveMessage(stored("earlier", ChatSession::assistantId, 1));
    vm();
    ASSERT_TRUE(find("earlier"));
    dropViewModel();
    store().listSessions(); // after the standing threads' records are written
    const QString record = store().root() + QStringLiteral("/sessions/assistant.json");
    // The raw bytes are kept, not the decoded thread, because after the key change the only way to
    // prove that the record was left untouched is to compare it byte by byte.
    const QByteArray recordBefore = [&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(recordBefore.isEmpty());

    env.putKey(QByteArray(57, 'g'));
    // Replacing the key in the keychain is not enough: the old one is still cached in memory and
    // would go on opening the history.
    ChatCrypto::clearCachedKeys();
    vm();
    EXPECT_FALSE(find("earlier"));
    const QList<DamagedFile> told = health.damagedFiles();
    // One report stands for the whole history, not one for each file in it. Its movedTo is a
    // folder that keeps the layout of the store's root, which is why the record is looked up under
    // sessions inside it.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().reason, UnreadableFile::Reason::notOpenedWithKey);
    QFile kept(told.first().movedTo + QStringLiteral("/sessions/assistant.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), recordBefore) << "the thread record is kept as it was, not written over";

    source->scripts.push_back({TurnStep::of(ChatStreamEvent::delta(QStringLiteral("Hi"))),
                               TurnStep::of(ChatStreamEvent::done(QStringLiteral("Hi"), 1, 1))});
    const std::optional<QString> sent = type(QStringLiteral("after the new key"));
    ASSERT_TRUE(sent && settle());
    dropViewModel();
    // Clearing the cache makes this start read the new key from the keychain again, as a real
    // restart would.
    ChatCrypto::clearCachedKeys();
    vm();
    EXPECT_TRUE(find(*sent));
    EXPECT_EQ(health.damagedFiles().size(), 1) << "a history of the new key is not set aside again";
}

TEST_F(ChatViewModelStateTest, ThreadMessagesIncludeMirrorsInCreationOrderAndAreCachedUntilMessagesChange)
{
    // Lives in the thread "other" and is mirrored into the assistant thread, so both lists must
    // show it. In the assistant list the dates sort as 1, 1, 5, 9, and the two messages with date
    // 1 keep the order in which they were given.
    ChatMessage mirrored = stored("mirrored", "other", 5);
    mirrored.mirrorThreadIds = QStringList{ChatSession::assistantId};
    vm().setMessages({stored("late", ChatSession::assistantId, 9), stored("tie-1", ChatSession::assistantId, 1),
                      mirrored, stored("tie-2", ChatSession::assistantId, 1)});

    EXPECT_EQ(idsOf(vm().messages(ChatSession::assistantId)), QStringList({"tie-1", "tie-2", "mirrored", "late"}));
    EXPECT_EQ(idsOf(vm().messages("other")), QStringList({"mirrored"}));
    EXPECT_TRUE(vm().messages("nobody").isEmpty());

    QList<ChatMessage> same = vm().messages();
    // The full list keeps the order it was set in, so index 0 is "late", which the thread's list
    // shows last because of its date 9. That thread's list was already read above, so a cache that
    // outlived setMessages would still return the old body.
    same[0].body = QStringLiteral("changed");
    vm().setMessages(same);
    EXPECT_EQ(vm().messages(ChatSession::assistantId).last().body, QStringLiteral("changed"));
}

TEST_F(ChatViewModelStateTest, SelectingAThread)
{
    QList<ChatSession> threads = vm().threads();
    threads.append(thread("t1", 1));
    threads.append(thread("t2", 2));
    vm().setThreads(threads);
    ProjectSuggestion fromT1;
    fromT1.projectId = QStringLiteral("p");
    fromT1.fromThreadId = QStringLiteral("t1");

    vm().setProjectSuggestion(fromT1);
    vm().selectThread(QStringLiteral("missing"));
    EXPECT_EQ(vm().currentThreadId(), ChatSession::assistantId);
    EXPECT_TRUE(vm().projectSuggestion().has_value()) << "an unknown id changes nothing";

    vm().selectThread(QStringLiteral("t1"));
    EXPECT_TRUE(vm().projectSuggestion().has_value()) << "the suggestion came from this thread";
    // Selecting the thread that is already current is not a no-op: it must also bring the user
    // back from another pane.
    vm().setActiveView(ChatViewModel::AppView::reminders);
    vm().selectThread(QStringLiteral("t1"));
    EXPECT_EQ(vm().activeView(), ChatViewModel::AppView::thread);

    // The suggestion belongs to t1, so moving to a different thread drops it.
    vm().selectThread(QStringLiteral("t2"));
    EXPECT_EQ(vm().currentThreadId(), QStringLiteral("t2"));
    EXPECT_FALSE(vm().projectSuggestion().has_value());

    threads.removeIf([](const ChatSession &s) { return s.id == QStringLiteral("t2"); });
    vm().setThreads(threads);
    EXPECT_EQ(vm().currentThread().id, ChatSession::assistantId) << "a deleted current thread falls back";
}

TEST_F(ChatViewModelStateTest, AMissingAssistantThreadIsRecreatedOnLookup)
{
    vm().setThreads({thread("t1", 1)});
    // This lookup changes state: when the assistant thread is missing it is made and put at the
    // front, so the list read on the next line has two entries.
    EXPECT_EQ(vm().assistantThread().id, ChatSession::assistantId);
    EXPECT_EQ(idsOf(vm().threads()), QStringList({ChatSession::assistantId, "t1"}));
}

TEST_F(ChatViewModelStateTest, StandardThreadOrder)
{
    ChatSession assistant = ChatSession::assistant();
    assistant.updatedAt = at(9 * 3600);
    assistant.pinned = std::nullopt;
    // By date alone this would be B (11 h), A (10 h), assistant (9 h). The assistant leads
    // although it is the oldest and has no pin, and A passes B because it is pinned.
    QList<ChatSession> threads{thread("B", 11 * 3600), thread("A", 10 * 3600, true), assistant};
    ChatViewModel::sortThreads(threads);
    EXPECT_EQ(idsOf(threads), QStringList({ChatSession::assistantId, "A", "B"}));

    QList<ChatSession> ties{thread("x", 5), thread("y", 5), thread("z", 5, false)};
    ChatViewModel::sortThreads(ties);
    EXPECT_EQ(idsOf(ties), QStringList({"x", "y", "z"})) << "a missing pin counts as unpinned; ties keep their order";
}

TEST_F(ChatViewModelStateTest, ThePaneChangeIsLogged)
{
    // Capturing has to start before the change, as only later log lines are seen. The message
    // names both panes, so the old one must be read before it is overwritten.
    LogCapture log("com.quillstead.catchup");
    vm().setActiveView(ChatViewModel::AppView::tasks);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("activeView changed from=thread to=tasks")));
}

TEST_F(ChatViewModelStateTest, ThePullLoopSleeps30SecondsBetweenTicks)
{
    LogCapture log("com.quillstead.chat-sync");
    vm();
    // Making the view model is enough to bring the loop to its first sleep; the clock must not be
    // advanced before that sleep is registered.
    ASSERT_EQ(clock.clock.pendingSleeps(), 1);
    EXPECT_EQ(clock.clock.requestedSleeps().back(), std::chrono::seconds(30));
    clock.clock.advance(std::chrono::seconds(29));
    // Gives a loop that woke too early the chance to log its tick, so that the check below can
    // catch it. At 29 seconds nothing may have happened; the one second added next makes 30 and
    // wakes it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.messages().contains(QStringLiteral("polling tick=1")));
    clock.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return log.messages().contains(QStringLiteral("polling tick=1")); }));
    ASSERT_TRUE(processEventsUntil([&] { return clock.clock.pendingSleeps() == 1; }));

    // Destroying the view model during a sleep must end the loop, which logs its exit with the
    // last tick it reached, here 1.
    dropViewModel();
    EXPECT_TRUE(
        processEventsUntil([&] { return log.messages().contains(QStringLiteral("polling task exited at tick=1")); }));
}

TEST_F(ChatViewModelStateTest, AnAccountChangeLoadsTheNewAccountAndDropsWhatBelongedToTheOldOne)
{
    // Bound before anything is saved, so that the message and the record of cancelled turns belong
    // to the first account.
    AccountScope::bind(QStringLiteral("first"));
    store().saveMessage(stored("mine", ChatSession::assistantId, 1));
    CancelledTurnIds firstRecord;
    firstRecord.insert(QStringLiteral("cancelled-in-first"), at(3));
    firstRecord.saveToDefaults(Defaults::shared());
    vm();
    ProjectSuggestion suggestion;
    suggestion.fromThreadId = ChatSession::assistantId;
    vm().setProjectSuggestion(suggestion);
    vm().setActiveView(ChatViewModel::AppView::catchup);
    vm().setStagedAttachments(
        {ChatAttachment{QStringLiteral("f1"), QStringLiteral("text/plain"), 1, std::nullopt, std::nullopt}});
    vm().setAttachmentError(QStringLiteral("Upload failed (HTTP 500)"));

    AccountScope::bind(QStringLiteral("second"));
    // The change is picked up through the event loop, so the other checks wait until the first
    // account's message is gone.
    ASSERT_TRUE(processEventsUntil([&] { return find("mine") == nullptr; }));
    EXPECT_EQ(idsOf(vm().threads()), QStringList({ChatSession::assistantId, ChatSession::catchupId}));
    EXPECT_EQ(vm().activeView(), ChatViewModel::AppView::thread);
    EXPECT_FALSE(vm().projectSuggestion().has_value());
    EXPECT_TRUE(vm().stagedAttachments().isEmpty()) << "the files staged for the first account go";
    EXPECT_FALSE(vm().attachmentError().has_value());

    // The record read is the new account's: cancelling now saves no id of the first account under
    // the second one's key.
    source->scripts.push_back({TurnStep::waitFor(std::make_shared<Completion<bool>>())});
    const std::optional<QString> sent = type(QStringLiteral("hello"));
    ASSERT_TRUE(sent);
    ASSERT_TRUE(vm().cancelTurn(sent));
    const CancelledTurnIds second = CancelledTurnIds::loadFromDefaults(Defaults::shared());
    EXPECT_FALSE(second.cancelledAt(QStringLiteral("cancelled-in-first")).has_value());
    EXPECT_TRUE(second.cancelledAt(*sent).has_value());
    // The binding is made through static calls and would outlast this test, so it is cleared for
    // the tests that follow.
    AccountScope::clear();
}

} // namespace
