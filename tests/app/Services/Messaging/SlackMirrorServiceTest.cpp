/*
 * Exercises the mirroring of Slack conversations into chat threads, from the small text helpers up
 * to whole polling passes. The first tests pin down the keys, the stored JSON and the comparison
 * of timestamps, since the saved state depends on all three. The fixture then runs
 * SlackMirrorService against a local development backend, with a fake chat that takes the mirrored
 * messages and a list that takes the uploads. A conversation has to be registered with setSeenTs
 * and the chat attached before pollOnce has anything to mirror. Most checks compare three places
 * that must agree: the state in memory, the state in the defaults store and the number of uploads.
 */
#include "app/Services/Messaging/SlackMirrorService.h"
#include "core/Chat/Payloads/ExternalReplyPayload.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingMessaging.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SlackRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;
using State = SlackMirrorThreadState;

namespace {

// An in-memory chat whose appended list is both the log the tests read and the store that
// messages() answers from, so a later pass sees what an earlier one mirrored.
class FakeMirrorChat final : public SlackMirrorChat
{
public:
    QList<ChatSession> list;
    QString current;
    QList<ChatMessage> appended;
    QList<std::pair<QString, ThreadStatus>> marked;
    // Called after the message is in the list and while the pass is still running, which lets a
    // test change the service in the middle of its work.
    std::function<void(const ChatMessage &)> onAppend;

    const QList<ChatSession> &threads() const override { return list; }
    const QString &currentThreadId() const override { return current; }
    QList<ChatMessage> messages(const QString &threadId) const override
    {
        QList<ChatMessage> found;
        for (const ChatMessage &message : appended)
            if (message.sessionId == threadId)
                found.append(message);
        return found;
    }
    void appendAndPersist(const ChatMessage &message) override
    {
        appended.append(message);
        if (onAppend)
            onAppend(message);
    }
    void markThreadStatus(const QString &threadId, ThreadStatus status) override { marked.append({threadId, status}); }

    QStringList bodies() const
    {
        QStringList texts;
        for (const ChatMessage &message : appended)
            texts.append(message.body);
        return texts;
    }
};

// The id is overwritten so that tests can spell out the state keys. Without a name the delegation
// is created under "x", while recipientName stays empty.
ChatSession slackThread(const QString &id, const QString &channel,
                        std::optional<QString> name = QStringLiteral("Marlo"))
{
    ChatSession thread
        = ChatSession::delegation(name.value_or(QStringLiteral("x")), std::nullopt, ThreadChannel::slack, channel);
    thread.id = id;
    thread.recipientName = std::move(name);
    thread.externalThreadRef = channel;
    return thread;
}

TEST(SlackMirrorKeys, BuildParseAndQualify)
{
    // An empty team and a missing one build the same two-part key, so a conversation can't end up
    // registered twice under the two spellings.
    EXPECT_EQ(SlackMirrorKeys::key("t", "C1", QStringLiteral("W")), QStringLiteral("t|W|C1"));
    EXPECT_EQ(SlackMirrorKeys::key("t", "C1", QString()), QStringLiteral("t|C1"));
    EXPECT_EQ(SlackMirrorKeys::key("t", "C1", std::nullopt), QStringLiteral("t|C1"));
    struct Row
    {
        const char *key;
        std::optional<SlackMirrorKeys::Parsed> parsed;
    };
    // Two or three parts are accepted, any other number is refused. Parsing keeps apart what
    // building joins: "t||C1" has an empty team, "t|C1" has none. Empty thread and channel parts
    // are accepted as well, as "|" shows.
    const Row rows[] = {
        {"t|C1", SlackMirrorKeys::Parsed{"t", std::nullopt, "C1"}},
        {"t|W|C1", SlackMirrorKeys::Parsed{"t", QStringLiteral("W"), "C1"}},
        {"t||C1", SlackMirrorKeys::Parsed{"t", QString(), "C1"}},
        {"t", std::nullopt},
        {"a|b|c|d", std::nullopt},
        {"|", SlackMirrorKeys::Parsed{"", std::nullopt, ""}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SlackMirrorKeys::parse(QString::fromUtf8(row.key)), row.parsed) << row.key;

    const State a = State::startingAt("1.0");
    const State b = State::startingAt("2.0");
    // T belongs to team W, so T|C would become T|W|C, but that key exists: its marks b win and a
    // is dropped. U|C has no such rival and is renamed. The keys that don't parse stay as they
    // are, and so does V|C, whose team is empty.
    const SlackMirrorStateMap stored{{"T|C", a}, {"T|W|C", b}, {"U|C", a}, {"odd", a}, {"a|b|c|d", a}, {"V|C", a}};
    const auto teams = [](const QString &thread) -> std::optional<QString> {
        if (thread == QLatin1String("T") || thread == QLatin1String("U"))
            return QStringLiteral("W");
        return thread == QLatin1String("V") ? std::optional<QString>(QString()) : std::nullopt;
    };
    EXPECT_EQ(SlackMirrorKeys::qualifyAll(stored, teams),
              (SlackMirrorStateMap{{"T|W|C", b}, {"U|W|C", a}, {"odd", a}, {"a|b|c|d", a}, {"V|C", a}}));
}

TEST(SlackMirrorCoding, TheStoredTextIsQtsCompactText)
{
    // Keys and marks as other computers could have synced them: escapes, non-ASCII, surrogate pairs.
    const SlackMirrorStateMap state{{"t|C1", {"1.5", "2.5", "3.5", true}},
                                    {QStringLiteral("t\"q|W\u00e9|C\n"), {"1", "1", "1", false}},
                                    {QStringLiteral("\U0001F600|Z|\u0001"), {"", "\\", "\u2028", false}},
                                    {"A|C", {"9", "9", "9", false}}};
    // The expected text is built through QJsonObject, which keeps its keys sorted, so encodeState
    // has to agree with Qt on the order of entries as well as on escaping.
    QJsonObject root;
    for (auto it = state.cbegin(); it != state.cend(); ++it)
        root.insert(it.key(),
                    QJsonObject{{"ourSendTs", it->ourSendTs},
                                {"lastHistoryTs", it->lastHistoryTs},
                                {"lastReplyTs", it->lastReplyTs},
                                {"backfilled", it->backfilled}});
    EXPECT_EQ(SlackMirrorCoding::encodeState(state), QJsonDocument(root).toJson(QJsonDocument::Compact));
    EXPECT_EQ(SlackMirrorCoding::encodeState({}), QByteArray("{}"));
}

TEST(SlackMirrorCoding, TheKeptEncoderWritesWhatEncodeStateWritesAfterEachChange)
{
    // Marks moving, entries registered and evicted, one coming back with other marks, and the
    // state emptied: each step's text is the whole state's.
    SlackMirrorCoding::StateEncoder encoder;
    SlackMirrorStateMap state;
    const QList<std::function<void()>> steps = {
        [&] { state.insert("t|C1", State::startingAt("1.0")); },
        [&] { state.insert(QStringLiteral("t\"q|W\u00e9|C"), State::startingAt("2.0")); },
        [&] { state["t|C1"].lastHistoryTs = "1.5"; },
        [&] { state["t|C1"].backfilled = true; },
        [&] { state.remove("t|C1"); },
        [&] {
            // The key removed in the step before returns with new marks. Reusing its old text
            // would bring back lastHistoryTs 1.5 and backfilled true.
            state.insert("t|C1", {"1.0", "3.0", "3.0", false});
        },
        [&] {
            // Forty entries arrive at once and leave together in the next step, so the encoder has
            // to cope with more than one change between two calls.
            for (int i = 0; i < 40; ++i)
                state.insert(QStringLiteral("x%1|C").arg(i), State::startingAt("4.0"));
        },
        [&] { state.removeIf([](const auto &entry) { return entry.key().startsWith(u'x'); }); },
        [&] { state.clear(); },
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        steps[i]();
        EXPECT_EQ(encoder.encode(state), SlackMirrorCoding::encodeState(state)) << "step " << i;
    }
}

TEST(SlackMirrorCoding, AnEntryWithoutOneKeyFailsTheWhole)
{
    const SlackMirrorStateMap state{{"t|C1", {"1.5", "2.5", "3.5", true}}};
    EXPECT_EQ(SlackMirrorCoding::decodeState(SlackMirrorCoding::encodeState(state)), state);
    // In order: a missing backfilled, a number where text is expected, an entry that is an array,
    // a root that is an array, and no text at all. One bad entry refuses the whole state, so the
    // caller never gets part of it.
    const char *refused[] = {
        R"({"t|C1":{"ourSendTs":"1","lastHistoryTs":"1","lastReplyTs":"1"}})",
        R"({"t|C1":{"ourSendTs":"1","lastHistoryTs":"1","lastReplyTs":1,"backfilled":true}})",
        R"({"t|C1":[]})",
        R"([])",
        "",
    };
    for (const char *json : refused)
        EXPECT_EQ(SlackMirrorCoding::decodeState(json), std::nullopt) << json;
    EXPECT_EQ(SlackMirrorCoding::decodeTeams(R"({"t":"W"})"), (QMap<QString, QString>{{"t", "W"}}));
    EXPECT_EQ(SlackMirrorCoding::decodeTeams(R"({"t":1})"), std::nullopt);
}

TEST(SlackTimestamps, NewerAndPlainText)
{
    struct Row
    {
        const char *ts;
        const char *mark;
        bool newer;
    };
    // Values compare as numbers where both are numbers: 9.5 is older than 10.1 although "9" sorts
    // after "1", 5.000200 equals 5.0002, and 1e3 is 1000 and so newer than 999. Otherwise they
    // compare as text. That is why " 11" is not newer than "10": the leading space keeps it from
    // being a number, and a space sorts before "1".
    const Row rows[] = {
        {"9.5", "10.1", false},
        {"10.2", "10.1", true},
        {"5.000200", "5.0002", false},
        {"1700000000.000200", "1700000000.000100", true},
        {"abd", "abc", true},
        {" 11", "10", false},
        {"", "1", false},
        {"2", "", true},
        {"1.0x", "1.0", true},
        {"1e3", "999", true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SlackTimestamps::isNewer(row.ts, row.mark), row.newer) << row.ts << " vs " << row.mark;
    // Whole numbers keep one decimal and large ones are written out without an exponent, so 1e21
    // becomes a 1, 21 zeros and ".0".
    EXPECT_EQ(SlackTimestamps::plainDecimal(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(SlackTimestamps::plainDecimal(1699395200.25), QStringLiteral("1699395200.25"));
    EXPECT_EQ(SlackTimestamps::plainDecimal(1e21), QStringLiteral("1000000000000000000000.0"));
}

class SlackMirrorServiceTest : public ::testing::Test
{
protected:
    // The order matters: the backend must be running before its address can go into the
    // configuration, and the service is created once that configuration is in place. Both are
    // optionals so that they can be built this late.
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        config.emplace(QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()},
                                               {AppConfig::SlackApiBaseUrl, backend.baseUrl()}});
        // Each upload adds one entry, so the tests count uploads by the size of the list.
        service.emplace(defaults.store(), [this](const QString &json) { uploaded.append(json); });
    }

    QString marlo = QStringLiteral("U0MARLO001");
    devbackend::DevBackend backend;
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider signIn;
    test::RecordingNotificationService notifications;
    std::optional<test::ScopedAppConfig> config;
    QStringList uploaded;
    std::optional<SlackMirrorService> service;
    FakeMirrorChat chat;
};

TEST_F(SlackMirrorServiceTest, RegistrationKeepsTheFirstAndUploadsOnce)
{
    service->setSeenTs("t1", "D1", "100.1", QString());
    // Same key as the line before, since an empty and a missing team are alike. The first mark,
    // 100.1, stays, and a call that changes nothing uploads nothing.
    service->setSeenTs("t1", "D1", "200.2", std::nullopt);
    EXPECT_EQ(service->state(), (SlackMirrorStateMap{{"t1|D1", State::startingAt("100.1")}}));
    EXPECT_TRUE(service->threadTeams().isEmpty());
    EXPECT_EQ(uploaded.size(), 1);
    service->setSeenTs("t2", "C2", "5.0", QStringLiteral("W1"));
    EXPECT_TRUE(service->state().contains("t2|W1|C2"));
    EXPECT_EQ(service->threadTeams(), (QMap<QString, QString>{{"t2", "W1"}}));
    // What was written to the defaults must decode to exactly what is in memory.
    EXPECT_EQ(SlackMirrorCoding::decodeState(*defaults.store().data(SlackMirrorService::defaultsKey)),
              service->state());
}

TEST_F(SlackMirrorServiceTest, EvictionRemovesEveryConversationWithOneUpload)
{
    service->setSeenTs("t1", "D1", "1.0", std::nullopt);
    service->setSeenTs("t1", "C2", "1.0", QStringLiteral("W1"));
    // t10 begins with the same characters as t1. Eviction has to compare the whole thread id,
    // because matching the start of the key would remove this one too.
    service->setSeenTs("t10", "D1", "1.0", std::nullopt);
    // Drops the uploads from the registrations, so that the count below belongs to the eviction
    // alone.
    uploaded.clear();
    service->evict("t1");
    EXPECT_EQ(service->state().keys(), QStringList{"t10|D1"});
    EXPECT_TRUE(service->threadTeams().isEmpty());
    EXPECT_EQ(uploaded.size(), 1);
    // An unknown thread changes nothing and must not cause an upload.
    service->evict("nobody");
    EXPECT_EQ(uploaded.size(), 1);
}

TEST_F(SlackMirrorServiceTest, StartQualifiesStoredKeysByTheStoredTeams)
{
    // Only T has a stored team, so T|C turns into T|W|C on start and U|C keeps its short key. The
    // rewrite of the state is uploaded once.
    defaults.store().setData(SlackMirrorService::teamsDefaultsKey, R"({"T":"W"})");
    defaults.store().setData(
        SlackMirrorService::defaultsKey,
        SlackMirrorCoding::encodeState({{"T|C", State::startingAt("1.0")}, {"U|C", State::startingAt("2.0")}}));
    service->start(chat);
    EXPECT_EQ(service->state(),
              (SlackMirrorStateMap{{"T|W|C", State::startingAt("1.0")}, {"U|C", State::startingAt("2.0")}}));
    EXPECT_EQ(uploaded.size(), 1);
    // Undecodable stored state leaves what is in memory.
    defaults.store().setData(SlackMirrorService::defaultsKey, "{");
    service->start(chat);
    EXPECT_EQ(service->state().size(), 2);
    // Ends the polling that start() began, so no timed pass runs into the teardown.
    service->stopPolling();
}

// One pass reads three kinds of messages: those from before the user's message, later ones in the
// channel, and replies inside its thread. Only the recipient's messages with text are mirrored,
// and each kind of progress has its own mark.
TEST_F(SlackMirrorServiceTest, APassMirrorsTheRecipientNotTheUserAndMovesTheMarks)
{
    const QString channel = QStringLiteral("D0MARLO001");
    const QString before = devbackend::addSlackMessage(backend, channel, marlo, "Earlier from Marlo");
    devbackend::addSlackMessage(backend, channel, devbackend::slackDevSelf, "Earlier from me");
    const QString sent = devbackend::addSlackMessage(backend, channel, devbackend::slackDevSelf, "Deck?");
    const QString reply = devbackend::addSlackMessage(backend, channel, marlo, "On it");
    const QString own = devbackend::addSlackMessage(backend, channel, devbackend::slackDevSelf, "Thanks");
    devbackend::addSlackMessage(backend, channel, marlo, "", QString());
    // Posted as a reply under the user's own message. It moves lastReplyTs, while messages in the
    // channel itself move lastHistoryTs.
    const QString threaded = devbackend::addSlackMessage(backend, channel, marlo, "In the thread", sent);
    (void)before;

    // Both threads point at the same channel and both are registered, but the one with the id
    // "assistant" is left out of the pass: its marks are expected unchanged below.
    chat.list = {slackThread("d1", channel), slackThread("assistant", channel)};
    chat.current = "d1";
    service->setSeenTs("d1", channel, sent, std::nullopt);
    service->setSeenTs("assistant", channel, sent, std::nullopt);
    service->attach(chat);
    uploaded.clear();
    // Capturing starts before the pass, so the loop below can search everything logged during it
    // for the mirrored texts.
    const test::LogCapture logged = test::LogCapture::everyCategory();
    test::waitForTask(service->pollOnce());

    // The order is part of the check: the backfilled message comes first, then the channel's
    // history, then the thread.
    EXPECT_EQ(chat.bodies(), (QStringList{"Earlier from Marlo", "On it", "In the thread"}));
    for (const QString &words : chat.bodies())
        EXPECT_EQ(logged.messages().filter(words), QStringList()) << "mirrored words logged: " << words.toStdString();
    const State now = service->state().value("d1|" + channel);
    EXPECT_TRUE(now.backfilled);
    EXPECT_EQ(now.ourSendTs, sent);
    // The user's own later message is read past; the empty one is not.
    EXPECT_EQ(now.lastHistoryTs, own);
    EXPECT_EQ(now.lastReplyTs, threaded);
    EXPECT_EQ(service->state().value("assistant|" + channel), State::startingAt(sent));
    EXPECT_EQ(uploaded.size(), 1);
    // The marks the pass moved are stored as it ends.
    EXPECT_EQ(SlackMirrorCoding::decodeState(*defaults.store().data(SlackMirrorService::defaultsKey)),
              service->state());
    // One notice for each mirrored message. The test stops here on another count, because the next
    // check indexes the list.
    ASSERT_EQ(notifications.notices.size(), 3);
    EXPECT_EQ(notifications.notices[0],
              (test::RecordingNotificationService::Notice{"d1", "Marlo", "Earlier from Marlo", true}));
    EXPECT_EQ(chat.marked.back(), (std::pair<QString, ThreadStatus>{"d1", ThreadStatus::newReply}));
    // Entry 1 is "On it". Its payload carries the Slack timestamp, which ties the mirrored message
    // to its source.
    const ExternalReplyPayload payload = JsonDecoder::plain().decode<ExternalReplyPayload>(*chat.appended[1].payload);
    EXPECT_EQ(payload.externalTs, reply);
    EXPECT_EQ(payload.channel, ThreadChannel::slack);

    // Nothing new: nothing mirrored, nothing stored, nothing uploaded.
    test::waitForTask(service->pollOnce());
    EXPECT_EQ(chat.appended.size(), 3);
    EXPECT_EQ(uploaded.size(), 1);
}

TEST_F(SlackMirrorServiceTest, AFailedListingKeepsTheMarks)
{
    const QString channel = QStringLiteral("D0MARLO001");
    const QString sent = devbackend::addSlackMessage(backend, channel, devbackend::slackDevSelf, "Deck?");
    devbackend::addSlackMessage(backend, channel, marlo, "On it");
    // Two refusals are queued for the history listing. They come with HTTP status 200 and say so
    // only in the ok field, so a check of the status alone would take them for empty listings.
    devbackend::scriptSlackAnswers(
        backend, "GET", "/api/conversations.history",
        {{200, R"({"ok":false,"error":"not_in_channel"})"}, {200, R"({"ok":false,"error":"not_in_channel"})"}});
    chat.list = {slackThread("d1", channel)};
    service->setSeenTs("d1", channel, sent, std::nullopt);
    service->attach(chat);
    test::waitForTask(service->pollOnce());
    // The backfill failed too: it is tried again, and history had nothing to read.
    EXPECT_EQ(service->state().value("d1|" + channel), State::startingAt(sent));
    EXPECT_TRUE(chat.appended.isEmpty());
    test::waitForTask(service->pollOnce());
    // The message missed by the first pass arrives now and only once, because the marks had not
    // moved past it.
    EXPECT_EQ(chat.bodies(), QStringList{"On it"});
}

TEST_F(SlackMirrorServiceTest, AnEvictionDuringAPassIsNeverUndone)
{
    const QString channel = QStringLiteral("D0MARLO001");
    devbackend::addSlackMessage(backend, channel, marlo, "Earlier");
    const QString sent = devbackend::addSlackMessage(backend, channel, devbackend::slackDevSelf, "Deck?");
    devbackend::addSlackMessage(backend, channel, marlo, "On it");
    chat.list = {slackThread("d1", channel)};
    // Evicts the thread from inside the first append, while the pass is still at work on that
    // conversation. Writing its new marks back without looking again would recreate the entry.
    chat.onAppend = [this](const ChatMessage &) { service->evict("d1"); };
    service->setSeenTs("d1", channel, sent, std::nullopt);
    service->attach(chat);
    test::waitForTask(service->pollOnce());
    EXPECT_TRUE(service->state().isEmpty());
    // An empty map, not nullopt: the store must hold a readable state with no entries, so the
    // eviction also survives a restart.
    EXPECT_EQ(SlackMirrorCoding::decodeState(*defaults.store().data(SlackMirrorService::defaultsKey)),
              SlackMirrorStateMap());
}

TEST_F(SlackMirrorServiceTest, OneTeamWithoutATokenLeavesTheOthersPolled)
{
    const QString channel = QStringLiteral("D0MARLO001");
    const QString sent = devbackend::addSlackMessage(backend, channel, devbackend::slackDevSelf, "Deck?");
    devbackend::addSlackMessage(backend, channel, marlo, "On it");
    // A single 500 is queued, and whichever group asks first uses it up. That is d2's group, which
    // has no team, so d1 gets its token and is read, whatever the name of its team suggests.
    devbackend::scriptSlackAnswers(backend, "POST", "/integrations/slack/token", {{500, "{}"}});
    // Both threads use one channel, so the texts would be the same for either. The check below
    // therefore goes by session id.
    chat.list = {slackThread("d1", channel), slackThread("d2", channel)};
    service->setSeenTs("d1", channel, sent, QStringLiteral("T0BROKEN01"));
    service->setSeenTs("d2", channel, sent, std::nullopt);
    service->attach(chat);
    test::waitForTask(service->pollOnce());
    // The group without a team asks first and meets the 500; the team's group is still read.
    QStringList threads;
    for (const ChatMessage &message : chat.appended)
        threads.append(message.sessionId);
    EXPECT_EQ(threads, QStringList{"d1"});
    // The failed group keeps its marks, so "On it" still counts as unread for d2.
    EXPECT_EQ(service->state().value("d2|" + channel), State::startingAt(sent));
}

} // namespace
