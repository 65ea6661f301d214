/*
 * Drives ChatSyncService over HTTP against an in-process chat backend and checks both ends: the
 * requests the backend saw, and the sessions, messages, errors and log lines that came out. A test
 * seeds records or scripts raw answers on the backend, runs the service's coroutine to its end
 * with waitForTask, or with failure where a SyncError is expected, and then reads the backend's
 * request list. The calls of one test share a backend, a token provider and a log capture, so
 * request counts add up until clearRequests. The last test builds its own surroundings because it
 * needs a service with no usable base URL.
 */
#include "app/Chat/ChatSyncService.h"

#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/BackendHTTP.h"
#include "tests/support/ChatKeyFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScopedChatBackend.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ChatRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;
using namespace quillstead::test;
using SyncError = ChatSyncService::SyncError;
using Kind = SyncError::Kind;

namespace {

const QByteArray accountKey(32, 'k');
// t0 and t0Text are the same instant, once as a date and once in the wire form with milliseconds.
// Change both together, and also the literal in the delta test, which is t0 plus one second.
const QDateTime t0(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);
const QString t0Text = QStringLiteral("2026-02-03T04:05:06.789Z");

// Runs the task to its end and gives back the SyncError it failed with. A DecodingError is a
// different type, so the tests expect that one with EXPECT_THROW. The task is moved on because a
// QCoro task cannot be copied.
template <typename T>
std::optional<SyncError> failure(QCoro::Task<T> task)
{
    return failureOf<SyncError>(std::move(task));
}

// The two dates lie sixty seconds apart, 04:05:06.789 and 04:06:06.789, so they are not
// interchangeable when a pulled session is compared with the uploaded one.
ChatSession session(const QString &id)
{
    ChatSession s;
    s.id = id;
    s.title = QStringLiteral("Trip");
    s.createdAt = t0;
    s.updatedAt = t0.addSecs(60);
    return s;
}

// The second shifts createdAt from t0, which gives messages of one thread an order in time: second
// 2 is 04:05:08.789. The id is part of the body, so bodies differ between messages.
ChatMessage message(const QString &sessionId, const QString &id, int second = 0)
{
    return ChatMessage(id, sessionId, MessageRole::user, QStringLiteral("hello ") + id, MessageStatus::sent,
                       t0.addSecs(second));
}

// The wire form of a sealed field: the sealed bytes as base64 text. Passing another key makes a
// record that is well formed but that the account key cannot open.
QString sealed(const QByteArray &plaintext, const QByteArray &key = accountKey)
{
    return QString::fromLatin1(ChatCrypto::seal(plaintext, key).toBase64());
}

// A wire record for thread s1 with no body and no kind. The given fields go in last, and
// QJsonObject::insert replaces a value under the same key, so passing a role of "system" overrides
// "assistant".
QJsonObject sealedMessage(const QString &id, const QJsonObject &fields)
{
    QJsonObject record{
        {"id", id}, {"session_id", "s1"}, {"role", "assistant"}, {"status", "sent"}, {"created_at", t0Text}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &m : messages)
        out.append(m.id);
    return out;
}

// Members are built from top to bottom and destroyed in reverse. The service comes last, so the
// backend, token provider, chat environment and log capture exist before it and are still there
// while it is destroyed.
class ChatSyncAgainstTheStandIn : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // backend that did not start.
    void SetUp() override { ASSERT_TRUE(stand.started); }

    // Needs at least one recorded request, because back() on an empty list is undefined. Wait for
    // the call to finish before reading it. A body that is not a JSON object gives an empty
    // object.
    QJsonObject lastBody() const
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(backend.requests().back().body)).object();
    }

    ScopedChatBackend stand;
    devbackend::DevBackend &backend = stand.backend;
    ScopedTokenProvider tokenScope;
    ScriptedTokenProvider &tokens = tokenScope.provider;
    ScopedChatEnvironment chat;
    LogCapture log{"com.quillstead.chat-sync"};
    ChatSyncService sync;
};

TEST_F(ChatSyncAgainstTheStandIn, WhatIsUploadedIsPulledBack)
{
    // The id holds a slash, a space and the characters that start or shape a query, a fragment and
    // an escape in a URL. It has to come back unchanged from the upload and also work as part of
    // the path of the message calls.
    ChatSession thread = session(QStringLiteral("proj/Q3 plan?x=1#a%"));
    thread.channel = ThreadChannel::project;
    thread.status = ThreadStatus::newReply;
    thread.recipientName = QStringLiteral("Ana");
    waitForTask(sync.uploadSession(thread));

    ChatMessage first = message(thread.id, QStringLiteral("m/1"));
    first.attachmentIds = {QStringLiteral("file-1"), LocalAttachmentID::mint()};
    ChatMessage card = message(thread.id, QStringLiteral("m2"), 1);
    // A card without text: its empty body, its kind and the exact bytes of its payload must all
    // survive the round trip.
    card.body.clear();
    card.kind = MessageKind::emailProposal;
    card.payload = QByteArray(R"({"to":"a@b"})");
    waitForTask(sync.uploadMessage(first));
    waitForTask(sync.uploadMessage(card));

    EXPECT_EQ(waitForTask(sync.pullSessions()), QList<ChatSession>{thread});
    const ChatSyncService::MessagesDelta delta = waitForTask(sync.pullMessagesDelta(thread.id, std::nullopt));
    first.attachmentIds = {QStringLiteral("file-1")}; // the local id never left
    EXPECT_EQ(delta.messages, (QList<ChatMessage>{first, card}));
    EXPECT_TRUE(delta.deletedIds.isEmpty());

    // The "?x=1" inside the thread id must stay in the path. If it went out unescaped, the backend
    // would see a query parameter here.
    for (const devbackend::SeenRequest &seen : backend.requests()) {
        EXPECT_EQ(seen.headers.find("Authorization")->second, "Bearer id-1") << seen.method << " " << seen.path;
        EXPECT_TRUE(seen.params.empty()) << seen.path;
    }
    // The line carries the raw thread id, and its counts are records received, messages kept and
    // ids deleted. One pull writes it once.
    EXPECT_EQ(log.messages()
                  .filter(QStringLiteral("pullMessages session=proj/Q3 plan?x=1#a% wire=2 decoded=2 deleted=0"))
                  .size(),
              1);
}

TEST_F(ChatSyncAgainstTheStandIn, SealedRecordsOpenWithTheAccountKeyAndTheRestAreLeftOut)
{
    chat.putKey(accountKey);
    // The empty plaintext title does not hide the sealed one: the title expected below is
    // "Lisbon". The channel "log" is read as a project thread.
    devbackend::seedChatSession(backend,
                                {{"id", "s1"},
                                 {"title_plaintext", ""},
                                 {"title_ciphertext", sealed("Lisbon")},
                                 {"created_at", t0Text},
                                 {"updated_at", t0Text},
                                 {"channel", "log"}});
    // Sealed with a different key, so the title cannot be opened. The whole session is left out,
    // not returned with an empty title.
    devbackend::seedChatSession(backend,
                                {{"id", "s2"},
                                 {"title_ciphertext", sealed("Other", QByteArray(32, 'o'))},
                                 {"created_at", t0Text},
                                 {"updated_at", t0Text}});
    // Also left out, although its title is plain. Its created_at has no milliseconds, unlike
    // t0Text.
    devbackend::seedChatSession(
        backend,
        {{"id", "s3"}, {"title_plaintext", "Plain"}, {"created_at", "2026-02-03T04:05:06Z"}, {"updated_at", t0Text}});
    const QList<ChatSession> sessions = waitForTask(sync.pullSessions());
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].title, QStringLiteral("Lisbon"));
    EXPECT_EQ(sessions[0].channel, ThreadChannel::project);

    QByteArray damaged = ChatCrypto::seal("x", accountKey);
    // Flips one bit in the sealed bytes before they are encoded, so the base64 is still valid and
    // it is the opening that fails.
    damaged[20] = char(damaged[20] ^ 1);
    devbackend::seedChatMessage(backend, "s1", sealedMessage("opened", {{"body_ciphertext", sealed("secret")}}));
    // Having a kind does not save this record: with the key at hand, a body that fails to open
    // drops the message. Without a readable key a card is kept, as the next test shows.
    devbackend::seedChatMessage(
        backend, "s1",
        sealedMessage("damaged", {{"body_ciphertext", QString::fromLatin1(damaged.toBase64())}, {"kind", "draft"}}));
    devbackend::seedChatMessage(backend, "s1", sealedMessage("plain", {{"body_plaintext", "visible"}}));
    devbackend::seedChatMessage(backend, "s1",
                                sealedMessage("card", {{"kind", "calendarEventsView"}, {"payload_json", "{}"}}));
    // A message with the role "system" is left out even though its body is readable.
    devbackend::seedChatMessage(backend, "s1", sealedMessage("system", {{"body_plaintext", "x"}, {"role", "system"}}));
    devbackend::seedDeletedMessageIds(backend, "s1", {QStringLiteral("gone-1"), QStringLiteral("gone-2")});
    const ChatSyncService::MessagesDelta delta
        = waitForTask(sync.pullMessagesDelta(QStringLiteral("s1"), std::nullopt));
    EXPECT_EQ(idsOf(delta.messages), (QStringList{"opened", "plain", "card"}));
    EXPECT_EQ(delta.messages[0].body, QStringLiteral("secret"));
    EXPECT_EQ(delta.messages[2].body, QString());
    EXPECT_EQ(delta.messages[2].kind, MessageKind::calendarEventsView);
    EXPECT_EQ(delta.deletedIds, (QStringList{"gone-1", "gone-2"}));
    // Five records were seeded. The damaged one and the system one fall out, which leaves wire=5
    // and decoded=3, while deleted ids are counted apart.
    EXPECT_EQ(log.messages().filter(QStringLiteral("pullMessages session=s1 wire=5 decoded=3 deleted=2")).size(), 1);
}

TEST_F(ChatSyncAgainstTheStandIn, AKeyThatCannotBeReadCountsAsNone)
{
    chat.putKey(accountKey);
    chat.keychain.setReadFailure(false, -25308); // the key may be there, but cannot be read
    // Without a usable key a sealed text message has nothing to show and is dropped. The sealed
    // card below has a kind, so it stays, with an empty body.
    devbackend::seedChatMessage(backend, "s1", sealedMessage("sealed", {{"body_ciphertext", sealed("secret")}}));
    devbackend::seedChatMessage(
        backend, "s1", sealedMessage("sealed card", {{"body_ciphertext", sealed("secret")}, {"kind", "draft"}}));
    devbackend::seedChatMessage(backend, "s1", sealedMessage("plain", {{"body_plaintext", "visible"}}));
    const ChatSyncService::MessagesDelta delta
        = waitForTask(sync.pullMessagesDelta(QStringLiteral("s1"), std::nullopt));
    EXPECT_EQ(idsOf(delta.messages), (QStringList{"sealed card", "plain"}));
    EXPECT_EQ(delta.messages[0].body, QString());
}

TEST_F(ChatSyncAgainstTheStandIn, SinceAsksForTheDeltaAfterIt)
{
    for (int second = 0; second < 3; ++second)
        waitForTask(sync.uploadMessage(message(QStringLiteral("s1"), QStringLiteral("m%1").arg(second), second)));
    backend.clearRequests();

    // The messages lie at t0, one second and two seconds after it. Asking since t0 plus one second
    // brings only m2, so a message exactly at the bound is not sent again.
    const auto delta = waitForTask(sync.pullMessagesDelta(QStringLiteral("s1"), t0.addSecs(1)));
    EXPECT_EQ(idsOf(delta.messages), QStringList{"m2"});
    const auto whole = waitForTask(sync.pullMessagesDelta(QStringLiteral("s1"), std::nullopt));
    EXPECT_EQ(whole.messages.size(), 3);

    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].params.size(), 1u);
    EXPECT_EQ(seen[0].params.find("since")->second, "2026-02-03T04:05:07.789Z");
    EXPECT_TRUE(seen[1].params.empty());

    // A date the wire form cannot carry is refused before anything is sent.
    EXPECT_EQ(failure(sync.pullMessagesDelta(QStringLiteral("s1"), QDateTime()))->kind(), Kind::encoding);
    EXPECT_EQ(backend.requests().size(), 2u);
}

TEST_F(ChatSyncAgainstTheStandIn, DeletesAnswerByStatus)
{
    waitForTask(sync.uploadSession(session(QStringLiteral("s1"))));
    waitForTask(sync.uploadMessage(message(QStringLiteral("s1"), QStringLiteral("m1"))));

    waitForTask(sync.deleteMessage(QStringLiteral("s1"), QStringLiteral("m1"))); // 204
    // A deleted message is reported by its id in later pulls, which is how another copy of the
    // thread learns of it.
    EXPECT_EQ(waitForTask(sync.pullMessagesDelta(QStringLiteral("s1"), std::nullopt)).deletedIds, QStringList{"m1"});
    // Deleting twice is not smoothed over: the 404 reaches the caller as a badResponse with its
    // status.
    const auto again = failure(sync.deleteMessage(QStringLiteral("s1"), QStringLiteral("m1")));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind(), Kind::badResponse);
    EXPECT_EQ(again->status(), 404);

    waitForTask(sync.deleteSession(QStringLiteral("s1")));
    EXPECT_EQ(failure(sync.deleteSession(QStringLiteral("s1")))->status(), 404);
    EXPECT_TRUE(waitForTask(sync.pullSessions()).isEmpty());
}

TEST_F(ChatSyncAgainstTheStandIn, FailedAndUnreadablePullsAreLoggedAndThrown)
{
    // The answers are used up in order, one per request, so the three pulls below get 500, 401 and
    // a 200 whose message id is a number.
    devbackend::scriptChatApiAnswers(backend,
                                     {{500, R"({"error":"down"})"}, {401, "{}"}, {200, R"({"messages":[{"id":1}]})"}});
    const auto down = failure(sync.pullMessagesDelta(QStringLiteral("s1"), std::nullopt));
    EXPECT_EQ(down->kind(), Kind::badResponse);
    EXPECT_EQ(down->status(), 500);
    // A 401 is one more failing status: no refresh, no retry.
    EXPECT_EQ(failure(sync.pullMessagesDelta(QStringLiteral("s1"), std::nullopt))->status(), 401);
    EXPECT_EQ(tokens.forcedRefreshes, 0);
    EXPECT_EQ(tokens.sessionExpiredMarks, 0);
    EXPECT_THROW(waitForTask(sync.pullMessagesDelta(QStringLiteral("s1"), std::nullopt)), DecodingError);
    EXPECT_EQ(backend.requests().size(), 3u);

    const QList<LogCapture::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].message, QStringLiteral("pullMessages session=s1 http=500"));
    EXPECT_EQ(lines[0].type, QtCriticalMsg);
    EXPECT_EQ(lines[1].message, QStringLiteral("pullMessages session=s1 http=401"));
    // The 23 bytes are the length of the scripted body, {"messages":[{"id":1}]}. Changing that
    // body changes this number.
    EXPECT_TRUE(lines[2].message.startsWith(QStringLiteral("pullMessages decode failed session=s1 bytes=23 err=")))
        << lines[2].message.toStdString();
    EXPECT_EQ(lines[2].type, QtCriticalMsg);

    // The session pull throws its decoding error without a line.
    devbackend::scriptChatApiAnswers(backend, {{200, R"({"sessions":{}})"}});
    EXPECT_THROW(waitForTask(sync.pullSessions()), DecodingError);
    EXPECT_EQ(log.lines().size(), 3);
}

TEST_F(ChatSyncAgainstTheStandIn, AnUpdateRequiredAnswerIsReportedAndFails)
{
    int reports = 0;
    BackendHTTP::shared().configure(QStringLiteral("linux/77"), [&reports] { ++reports; });
    devbackend::scriptChatApiAnswers(backend, {{426, R"({"error":"client_update_required"})"}});
    const auto refused = failure(sync.uploadSession(session(QStringLiteral("s1"))));
    // BackendHTTP is shared by the whole process and the callback refers to a local counter. Clear
    // it before the first ASSERT, which would leave the function early.
    BackendHTTP::shared().configure(std::nullopt, {});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), Kind::badResponse);
    EXPECT_EQ(refused->status(), 426);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(backend.requests().back().headers.find("X-Ondi-Client")->second, "linux/77");
}

TEST_F(ChatSyncAgainstTheStandIn, IdsStayOneSegmentAndDotSegmentsAreRefused)
{
    const QString slashed = QStringLiteral("a/b");
    waitForTask(sync.uploadMessage(message(slashed, QStringLiteral("m/1"))));
    EXPECT_EQ(idsOf(waitForTask(sync.pullMessagesDelta(slashed, std::nullopt)).messages), QStringList{"m/1"});
    // If the slash in "a/b" split the id, thread "a" could pick up a request meant for the other
    // thread.
    EXPECT_TRUE(waitForTask(sync.pullMessagesDelta(QStringLiteral("a"), std::nullopt)).messages.isEmpty());
    waitForTask(sync.deleteMessage(slashed, QStringLiteral("m/1")));
    backend.clearRequests();
    const int tokensAsked = tokens.idTokenCalls;

    // A URL path drops "." and ".." segments when it is normalised, and an empty id leaves no
    // segment at all, so such a request could address a different resource.
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        const std::string row = "id \"" + id.toStdString() + "\"";
        EXPECT_EQ(failure(sync.deleteSession(id))->kind(), Kind::encoding) << row;
        EXPECT_EQ(failure(sync.deleteMessage(QStringLiteral("s1"), id))->kind(), Kind::encoding) << row;
        EXPECT_EQ(failure(sync.deleteMessage(id, QStringLiteral("m1")))->kind(), Kind::encoding) << row;
        EXPECT_EQ(failure(sync.uploadMessage(message(id, QStringLiteral("m1"))))->kind(), Kind::encoding) << row;
        EXPECT_EQ(failure(sync.pullMessagesDelta(id, std::nullopt))->kind(), Kind::encoding) << row;
    }
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(tokens.idTokenCalls, tokensAsked); // refused before the token is asked for
}

TEST_F(ChatSyncAgainstTheStandIn, RoutesATranscriptAndReadsTheAnswerFieldByField)
{
    // Only the second project's name occurs in the transcript, so p2 is the answer. The confidence
    // and the reason come from the backend.
    const auto routed = waitForTask(sync.routeProject(QStringLiteral("book flights for the Lisbon offsite"),
                                                      QStringLiteral("assistant"),
                                                      {{QStringLiteral("p1"), QStringLiteral("Budget"), t0},
                                                       {QStringLiteral("p2"), QStringLiteral("Lisbon offsite"), t0}}));
    EXPECT_EQ(routed,
              (ChatSyncService::RouteProjectResult{QStringLiteral("p2"), 0.9,
                                                   QStringLiteral("the message names the project")}));
    EXPECT_EQ(lastBody()
                  .value(QStringLiteral("projects"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("updated_at"))
                  .toString(),
              t0Text);

    const auto none = waitForTask(sync.routeProject(QStringLiteral("hi"), QStringLiteral("assistant"), {}));
    EXPECT_EQ(none, ChatSyncService::RouteProjectResult{});
    // With no projects the key is still sent, with an empty array. A missing key would read as
    // undefined and not compare equal.
    EXPECT_EQ(lastBody().value(QStringLiteral("projects")), QJsonArray());

    // Two kinds of bad answer: "[]" is valid JSON but not an object and gives an encoding
    // SyncError, while "oops" is not JSON and gives a DecodingError.
    devbackend::scriptChatApiAnswers(backend, {{200, "[]"}, {200, "oops"}});
    EXPECT_EQ(failure(sync.routeProject(QStringLiteral("t"), QStringLiteral("c"), {}))->kind(), Kind::encoding);
    EXPECT_THROW(waitForTask(sync.routeProject(QStringLiteral("t"), QStringLiteral("c"), {})), DecodingError);
}

TEST_F(ChatSyncAgainstTheStandIn, AServiceThatGoesCancelsItsCalls)
{
    auto owner = std::make_unique<ChatSyncService>();
    QCoro::Task<QList<ChatSession>> pending = owner->pullSessions();
    // The task outlives the service that started it. Waiting for it afterwards must end in a
    // cancelled network error and not hang or touch the destroyed service.
    owner.reset();
    const auto cancelled = failure(std::move(pending));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind(), Kind::network);
    EXPECT_TRUE(cancelled->isCancelled());
}

TEST_F(ChatSyncAgainstTheStandIn, WithoutATokenNothingIsSent)
{
    tokens.idToken.reset();
    EXPECT_EQ(failure(sync.pullSessions())->kind(), Kind::notSignedIn);
    EXPECT_EQ(failure(sync.uploadSession(session(QStringLiteral("s1"))))->kind(), Kind::notSignedIn);
    {
        // Here no provider is registered at all. The fixture's own provider has a token again,
        // which must make no difference.
        SharedInstance<AuthTokenProviding>::ScopedOverride signedOut{nullptr};
        tokens.idToken = QStringLiteral("id-1");
        EXPECT_EQ(failure(sync.deleteSession(QStringLiteral("s1")))->kind(), Kind::notSignedIn);
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST(ChatSyncWithoutABaseURL, NothingLeavesTheMachine)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    ScopedTokenProvider tokens;
    for (const QString &base : {QString(), QStringLiteral("not a url"), QStringLiteral("REPLACE_ME")}) {
        // A null base stands for a configuration without the entry, the other two for an entry
        // that is no usable address. The service is created after the configuration is in place,
        // once per row.
        ScopedAppConfig config{base.isNull() ? QHash<QString, QString>()
                                             : QHash<QString, QString>{{AppConfig::ChatApiBaseUrl, base}}};
        ChatSyncService sync;
        const std::string row = "base \"" + base.toStdString() + "\"";
        EXPECT_FALSE(sync.isConfigured()) << row;
        EXPECT_EQ(failure(sync.pullSessions())->kind(), Kind::notSignedIn) << row;
        EXPECT_EQ(failure(sync.pullMessagesDelta(QStringLiteral("s1"), t0))->kind(), Kind::notSignedIn) << row;
        EXPECT_EQ(failure(sync.uploadSession(session(QStringLiteral("s1"))))->kind(), Kind::notSignedIn) << row;
        EXPECT_EQ(failure(sync.uploadMessage(message(QStringLiteral("s1"), QStringLiteral("m1"))))->kind(),
                  Kind::notSignedIn)
            << row;
        // On a configured service ".." fails as an encoding error. Here notSignedIn wins, so the
        // configuration is checked before the ids.
        EXPECT_EQ(failure(sync.deleteMessage(QStringLiteral("s1"), QStringLiteral("..")))->kind(), Kind::notSignedIn)
            << row;
        EXPECT_EQ(failure(sync.deleteSession(QStringLiteral("s1")))->kind(), Kind::notSignedIn) << row;
        EXPECT_EQ(failure(sync.routeProject(QStringLiteral("t"), QStringLiteral("c"), {}))->kind(), Kind::notSignedIn)
            << row;
    }
    EXPECT_EQ(tokens.provider.idTokenCalls, 0);
    EXPECT_TRUE(backend.requests().empty());
}

} // namespace
