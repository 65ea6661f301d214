#include "tests/app/Chat/ChatViewModelFixture.h"

using namespace quillstead;
using namespace quillstead::test;
using Event = ChatStreamEvent;

namespace {

// The key that stands for the streaming reply's own placeholder, whose id is known only once it runs.
const QString own = QStringLiteral("<own>");

struct TableReplaced
{
    const char *name;
    LiveStatusMap replacedWith; // set from outside while the reply waits between two deltas
    QString nextDelta;
    LiveStatusMap expected;
};

LiveStatusMap withOwnId(const LiveStatusMap &table, const QString &placeholderId)
{
    LiveStatusMap out;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        out.insert(it.key() == own ? placeholderId : it.key(), it.value());
    return out;
}

class TurnLiveStatusTest : public ChatViewModelFixture, public ::testing::WithParamInterface<TableReplaced>
{
};

// The next delta writes its status into the table as it is now, never into the one that went, and
// leaves every other reply's entry as it found it.
TEST_P(TurnLiveStatusTest, ADeltaAfterTheTableWasReplacedWritesIntoTheNewTable)
{
    const TableReplaced &c = GetParam();
    const auto gate = std::make_shared<Completion<bool>>();
    const auto gate2 = std::make_shared<Completion<bool>>();
    source->scripts.push_back({TurnStep::of(Event::delta(QStringLiteral("Look"))), TurnStep::waitFor(gate),
                               TurnStep::of(Event::delta(c.nextDelta)), TurnStep::waitFor(gate2)});
    int announced = 0;
    QObject::connect(&vm(), &ChatViewModel::liveStatusChanged, &vm(), [&] { ++announced; });
    type(QStringLiteral("where?"));
    ASSERT_TRUE(processEventsUntil([&] { return announced == 1; }));
    const QList<ChatMessage> replies = ofRole(ChatSession::assistantId, MessageRole::assistant);
    ASSERT_EQ(replies.size(), 1);
    const QString placeholderId = replies.first().id;
    ASSERT_EQ(vm().liveStatus().value(placeholderId), QStringLiteral("Look"));

    vm().setLiveStatus(withOwnId(c.replacedWith, placeholderId));
    const int beforeNextDelta = announced;
    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return announced > beforeNextDelta; }));

    EXPECT_EQ(vm().liveStatus(), withOwnId(c.expected, placeholderId));
    gate2->complete(true);
    ASSERT_TRUE(settle());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TurnLiveStatusTest,
    ::testing::Values(
        TableReplaced{"emptied", {}, QStringLiteral("ing"), {{own, QStringLiteral("Looking")}}},
        TableReplaced{"holdingAnotherReply",
                      {{QStringLiteral("other"), QStringLiteral("Reading")}},
                      QStringLiteral("ing"),
                      {{QStringLiteral("other"), QStringLiteral("Reading")}, {own, QStringLiteral("Looking")}}},
        TableReplaced{"holdingAStaleLineOfItsOwn",
                      {{own, QStringLiteral("stale")}, {QStringLiteral("other"), QStringLiteral("Reading")}},
                      QStringLiteral("ing"),
                      {{own, QStringLiteral("Looking")}, {QStringLiteral("other"), QStringLiteral("Reading")}}},
        TableReplaced{"theLineEndsAfterIt",
                      {{own, QStringLiteral("stale")}, {QStringLiteral("other"), QStringLiteral("Reading")}},
                      QStringLiteral("\x1e<final>Done"),
                      {{QStringLiteral("other"), QStringLiteral("Reading")}}}),
    [](const ::testing::TestParamInfo<TableReplaced> &info) { return std::string(info.param.name); });

class TwoRepliesLiveStatusTest : public ChatViewModelFixture
{
};

// An observer keeps the tables it was shown, as the thread pane does. A reply with no line of its own
// takes a delta while the other reply waits: the other reply's next line goes into the chat's table,
// and every table shown before stays as it was shown.
TEST_F(TwoRepliesLiveStatusTest, AnotherReplysDeltaLeavesTheTablesAlreadyShownAsTheyWere)
{
    QList<ChatSession> threads = vm().threads();
    threads.append(thread(QStringLiteral("other"), 1));
    vm().setThreads(threads);
    const auto gate = std::make_shared<Completion<bool>>();
    const auto gate2 = std::make_shared<Completion<bool>>();
    const auto gateOther = std::make_shared<Completion<bool>>();
    source->scripts.push_back({TurnStep::of(Event::delta(QStringLiteral("Look"))), TurnStep::waitFor(gate),
                               TurnStep::of(Event::delta(QStringLiteral("ing"))), TurnStep::waitFor(gate2)});
    source->scripts.push_back(
        {TurnStep::of(Event::delta(QStringLiteral("<final>Hello"))), TurnStep::waitFor(gateOther)});
    QList<LiveStatusMap> shown;
    QObject::connect(&vm(), &ChatViewModel::liveStatusChanged, &vm(), [&] { shown.append(vm().liveStatus()); });

    type(QStringLiteral("where?"));
    ASSERT_TRUE(processEventsUntil([&] { return shown.size() == 1; }));
    const QString looking = ofRole(ChatSession::assistantId, MessageRole::assistant).value(0).id;
    vm().selectThread(QStringLiteral("other"));
    type(QStringLiteral("hi"));
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<ChatMessage> other = ofRole(QStringLiteral("other"), MessageRole::assistant);
        return !other.isEmpty() && other.first().body == QStringLiteral("Hello");
    }));
    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return shown.size() == 2; }));

    EXPECT_EQ(vm().liveStatus(), LiveStatusMap({{looking, QStringLiteral("Looking")}}));
    EXPECT_EQ(shown,
              QList<LiveStatusMap>({{{looking, QStringLiteral("Look")}}, {{looking, QStringLiteral("Looking")}}}));
    gate2->complete(true);
    gateOther->complete(true);
    ASSERT_TRUE(settle());
}

} // namespace
