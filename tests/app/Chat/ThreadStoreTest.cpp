/*
 * Checks a message store that lists messages by thread and tells listeners which threads a write
 * touched. The tests load the same three messages, write to the store, then look at the lists from
 * ofThread, the threadChanged and changed signals, or the revision. Streamed text takes its own
 * path: streamedBody gives access to a body without any signal, and announceStreamed tells its
 * thread afterwards. A mirrored message belongs to its own thread and also to those that mirror
 * it, so a write to it concerns them all.
 */
#include "app/Chat/ThreadStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

namespace {

// The second is an offset from a fixed base time and decides the order within a thread. An empty
// body falls back to the id, so tests that don't care about text can leave it out.
ChatMessage message(const QString &id, const QString &thread, qint64 second, const QString &body = QString(),
                    std::optional<QStringList> mirrors = std::nullopt)
{
    ChatMessage m(id, thread, MessageRole::user, body.isEmpty() ? id : body, MessageStatus::sent,
                  QDateTime::fromSecsSinceEpoch(1'760'000'000 + second, Qt::UTC));
    m.mirrorThreadIds = std::move(mirrors);
    return m;
}

// Three threads: a with two messages (the later one loaded first), b with one that is mirrored into c.
QList<ChatMessage> threeThreads()
{
    // Positions matter to the tests: replaceAt and streamedBody reach a2 at index 0, a1 at 1 and
    // b1 at 2.
    return {message("a2", "a", 20), message("a1", "a", 10), message("b1", "b", 5, {}, QStringList{"c"})};
}

QStringList ids(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &m : messages)
        out.append(m.id);
    return out;
}

// Sorted, so the order of the signals doesn't matter and expected lists must be alphabetical.
// Duplicates are kept, so a thread told twice by one write fails the comparison.
QStringList toldThreads(QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out.append(call.at(0).toString());
    out.sort();
    return out;
}

} // namespace

TEST(ThreadStore, AThreadListsItsOwnAndMirroredMessagesEarliestFirst)
{
    ThreadStore store;
    store.replaceAll(threeThreads());
    EXPECT_EQ(ids(store.ofThread("a")), QStringList({"a1", "a2"}));
    EXPECT_EQ(ids(store.ofThread("c")), QStringList({"b1"}));
    EXPECT_TRUE(store.ofThread("none").isEmpty());
}

TEST(ThreadStore, EachWriteTellsTheThreadsItTouchedAndNoOther)
{
    struct Case
    {
        const char *name;
        std::function<void(ThreadStore &)> write;
        QStringList told;
        // Stays true except where nothing was removed and where streamed text was announced.
        bool changed = true;
    };
    // The threads told are those the message was in before the write together with those it is in
    // after. Moving a2 from a to b tells both, and dropping b1's mirror still tells c, because c's
    // list loses a message.
    const QList<Case> cases = {
        {"an append", [](ThreadStore &s) { s.append(message("a3", "a", 30)); }, {"a"}},
        {"a mirrored append",
         [](ThreadStore &s) { s.append(message("d1", "d", 1, {}, QStringList{"a"})); },
         {"a", "d"}},
        {"a replacement in place", [](ThreadStore &s) { s.replaceAt(1, message("a1", "a", 10, "edited")); }, {"a"}},
        {"a message moved to another thread",
         [](ThreadStore &s) { s.replaceAt(0, message("a2", "b", 20)); },
         {"a", "b"}},
        {"a mirror dropped", [](ThreadStore &s) { s.replaceAt(2, message("b1", "b", 5)); }, {"b", "c"}},
        {"one message changed",
         [](ThreadStore &s) { s.update("b1", [](ChatMessage &m) { m.body = "edited"; }); },
         {"b", "c"}},
        {"a message removed",
         [](ThreadStore &s) { s.removeIf([](const ChatMessage &m) { return m.id == "b1"; }); },
         {"b", "c"}},
        {"nothing removed", [](ThreadStore &s) { s.removeIf([](const ChatMessage &) { return false; }); }, {}, false},
        {"a new list", [](ThreadStore &s) { s.replaceAll({message("e1", "e", 1)}); }, {"a", "b", "c", "e"}},
        {"a streamed text, announced",
         [](ThreadStore &s) {
             // Two edits to a2 lead to a single threadChanged for a, and to no changed signal.
             s.streamedBody(0) = "growing";
             s.streamedBody(0) += " more";
             s.announceStreamed();
         },
         {"a"},
         false},
    };
    for (const Case &c : cases) {
        ThreadStore store;
        store.replaceAll(threeThreads());
        // The spies are attached after the load, so its signals are not counted.
        QSignalSpy told(&store, &ThreadStore::threadChanged);
        QSignalSpy changed(&store, &ThreadStore::changed);
        c.write(store);
        EXPECT_EQ(toldThreads(told), c.told) << c.name;
        // One write gives one changed signal however many threads it touches: the new list tells
        // four threads but emits changed once.
        EXPECT_EQ(changed.size(), c.changed ? 1 : 0) << c.name;
    }
}

TEST(ThreadStore, AThreadsListIsRebuiltOnlyWhenOneOfItsMessagesChanged)
{
    ThreadStore store;
    store.replaceAll(threeThreads());
    const QList<ChatMessage> a = store.ofThread("a");
    // This copy shares its data with the cached list, so isSharedWith below can tell a list that
    // was kept from an equal one that was rebuilt.
    const QList<ChatMessage> c = store.ofThread("c");

    store.streamedBody(1) = "streamed into a";
    EXPECT_TRUE(store.ofThread("c").isSharedWith(c)) << "another thread's cached list stays";
    // The cached list of thread a has to be dropped by streamedBody itself; waiting for
    // announceStreamed would give this reader the old text.
    EXPECT_EQ(store.ofThread("a").first().body, "streamed into a") << "read before it was announced";
    store.announceStreamed();

    // b1 belongs to b and reaches c only as a mirror, so the write must refresh c's list as well.
    store.replaceAt(2, message("b1", "b", 5, "edited", QStringList{"c"}));
    EXPECT_EQ(store.ofThread("c").first().body, "edited") << "a mirror's list follows its message";
    EXPECT_FALSE(store.ofThread("a").isEmpty());
}

TEST(ThreadStore, StreamedTextIsAnnouncedOnceAndNotAgainAfterAWriteToldItsThread)
{
    ThreadStore store;
    store.replaceAll(threeThreads());
    QSignalSpy told(&store, &ThreadStore::threadChanged);
    store.streamedBody(0) = "one";
    store.streamedBody(0) = "two";
    EXPECT_EQ(told.size(), 0) << "nothing is said per delta";
    // The append tells thread a, which also covers the streamed text still waiting there. Clearing
    // the spy removes that signal, so the next count shows only what announceStreamed adds.
    store.append(message("a3", "a", 30));
    told.clear();
    store.announceStreamed();
    EXPECT_EQ(told.size(), 0) << "the append already told thread a";

    const quint64 before = store.revision();
    // The revision rises with the streamed write, with no announcement needed.
    store.streamedBody(0) = "three";
    EXPECT_GT(store.revision(), before) << "a streamed change is a change for revision readers";
}
