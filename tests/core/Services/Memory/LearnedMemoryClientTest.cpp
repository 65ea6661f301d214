/*
 * Runs the learned memory and context gather clients against a local development backend and
 * checks the requests they send and the failures they return. The fixture points the configured
 * base address at that backend and supplies the access token, and the tests then read back the
 * recorded requests. The digest test needs no backend: it takes queued answers and a manual clock,
 * so its schedule can be followed step by step.
 */
#include "core/Services/Memory/LearnedMemoryClient.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/MemoryRoutes.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Failure = LearnedMemoryClient::Failure;
using Kind = Failure::Kind;

class LearnedMemoryClientTest : public ::testing::Test
{
protected:
    // The backend must run before its address is read, so the configuration is set last. As the
    // last member it is also destroyed first, while the backend still exists.
    LearnedMemoryClientTest()
    {
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, backend.baseUrl()}});
    }
    std::vector<std::string> targets() { return devbackend::memoryTargets(backend); }

    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    std::optional<test::ScopedAppConfig> config;
};

TEST_F(LearnedMemoryClientTest, CallsPathsAndBodies)
{
    // The capture starts before the first call, so the check at the end sees what all of them
    // logged.
    test::LogCapture logs("com.quillstead.learned-memory");
    const LearnedMemoryResponse memory = test::succeed<Failure>(LearnedMemoryClient::fetch());
    EXPECT_EQ(memory.facts.size(), 2);
    EXPECT_EQ(test::succeed<Failure>(LearnedMemoryClient::summary(QStringLiteral("digest"))).newSinceSeen,
              memory.newCount());
    const QString secret = QStringLiteral("Marker fact text 7Q");
    // The slash and the space in the id must arrive as a%2Fb%20c; a bare slash would split the id
    // into two path segments.
    EXPECT_EQ(test::succeed<Failure>(LearnedMemoryClient::editFact(QStringLiteral("a/b c"), secret)).text, secret);
    test::succeed<Failure>(LearnedMemoryClient::deleteFact(QStringLiteral("a/b c")));
    test::succeed<Failure>(LearnedMemoryClient::removeTerm(QStringLiteral("Quillstead")));
    test::succeed<Failure>(LearnedMemoryClient::postSeen());
    const GatherStartEnvelope started
        = test::succeed<Failure>(ContextGatherClient::start(GatherTrigger::signup, false));
    EXPECT_EQ(started.run->triggerRaw, QStringLiteral("signup"));
    test::succeed<Failure>(ContextGatherClient::start(GatherTrigger::manual, std::nullopt));
    EXPECT_TRUE(test::succeed<Failure>(ContextGatherClient::fetch(std::nullopt)).enabled);
    test::succeed<Failure>(ContextGatherClient::fetch(QStringLiteral("run 1")));
    test::succeed<Failure>(ContextGatherClient::confirm(QStringLiteral("f/1")));
    test::succeed<Failure>(ContextGatherClient::forget(QStringLiteral("run/1")));

    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/v1/user/memory", "/v1/user/memory/summary?context=digest",
                                        "/v1/user/memory/facts/a%2Fb%20c", "/v1/user/memory/facts/a%2Fb%20c",
                                        "/v1/user/memory/terms", "/v1/user/memory/seen", "/v1/user/memory/gather",
                                        "/v1/user/memory/gather", "/v1/user/memory/gather",
                                        "/v1/user/memory/gather?run_id=run%201", "/v1/user/memory/facts/f%2F1/confirm",
                                        "/v1/user/memory/gather/run%2F1"}));
    const auto requests = backend.requests();
    // The index is that of the call above, counted from 0: 2 is the edit, 3 the delete, 7 the
    // manual start.
    const auto body
        = [&](std::size_t i) { return QJsonDocument::fromJson(QByteArray::fromStdString(requests[i].body)).object(); };
    EXPECT_EQ(body(2), QJsonObject({{"text", secret}}));
    // Deleting sends neither a body nor a content type, whereas marking as seen sends an empty
    // object.
    EXPECT_EQ(requests[3].body, "");
    EXPECT_EQ(requests[3].headers.count("Content-Type"), 0u);
    EXPECT_EQ(body(4), QJsonObject({{"term", "Quillstead"}}));
    EXPECT_EQ(requests[5].body, "{}");
    EXPECT_EQ(body(6), QJsonObject({{"trigger", "signup"}, {"enabled", false}}));
    // An unset choice leaves "enabled" out of the body, which differs from sending false.
    EXPECT_EQ(body(7), QJsonObject({{"trigger", "manual"}}));
    EXPECT_EQ(requests[0].headers.find("Authorization")->second, "Bearer access-1");
    for (const QString &line : logs.messages())
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST_F(LearnedMemoryClientTest, FailuresByKind)
{
    // The answers are used in order: the first fetch gets the 401, the second a valid JSON array
    // where an object is needed. The 401 must not force a token refresh.
    devbackend::scriptMemoryAnswers(backend, "GET /v1/user/memory", {{401, "{}"}, {200, "[]"}});
    EXPECT_EQ(*test::failureOf<Failure>(LearnedMemoryClient::fetch()), Failure::http(401));
    EXPECT_EQ(test::failureOf<Failure>(LearnedMemoryClient::fetch())->kind(), Kind::decoding);
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);

    tokens.provider.accessToken.reset();
    // The earlier requests are cleared, so an empty list proves that the call without a token sent
    // nothing.
    backend.clearRequests();
    EXPECT_EQ(test::failureOf<Failure>(LearnedMemoryClient::postSeen())->kind(), Kind::notConfigured);
    EXPECT_TRUE(backend.requests().empty());
    tokens.provider.accessToken = QStringLiteral("access-1");

    // As a path segment ".." would mean the parent path, so the id is refused before a request is
    // made.
    EXPECT_EQ(test::failureOf<Failure>(LearnedMemoryClient::deleteFact(QStringLiteral("..")))->kind(),
              Kind::notConfigured);
    // The first two addresses are refused as not configured; the third is well formed, so it gets
    // as far as a failed connection.
    for (const char *base : {"", "https://x.REPLACE_ME.test", "http://127.0.0.1:1"}) {
        test::ScopedAppConfig other({{AppConfig::ContactsApiBaseUrl, QString::fromUtf8(base)}});
        const Kind expected = QByteArray(base).startsWith("http://127") ? Kind::network : Kind::notConfigured;
        EXPECT_EQ(test::failureOf<Failure>(ContextGatherClient::fetch(std::nullopt))->kind(), expected) << base;
    }
}

// Takes one answer per call, and an unset one becomes an exception. It is removed before the
// throw, so a failure uses it up too. The queue must hold an answer for each fetch, and both
// pointers must outlive the task.
QCoro::Task<LearnedMemorySummary> summaryFrom(std::deque<std::optional<LearnedMemorySummary>> *answers, int *calls)
{
    ++*calls;
    std::optional<LearnedMemorySummary> next = answers->front();
    answers->pop_front();
    if (!next)
        throw std::runtime_error("offline");
    co_return *next;
}

TEST(LearnedMemoryDigestTest, FetchesBySchedulePublishesChangesAndMarksSeen)
{
    test::ManualClock clock;
    std::deque<std::optional<LearnedMemorySummary>> answers;
    int calls = 0;
    LearnedMemoryDigest digest([&answers, &calls] { return summaryFrom(&answers, &calls); }, clock);
    int published = 0;
    QObject::connect(&digest, &LearnedMemoryDigest::summaryChanged, [&] { ++published; });

    LearnedMemorySummary four;
    four.newSinceSeen = 4;
    answers = {std::nullopt, four, four, four};
    test::waitForTask(digest.refresh(false)); // fails: nothing kept, nothing held back
    EXPECT_EQ(digest.summary(), std::nullopt);
    // The failed fetch did not start the waiting time, so this one goes through at once.
    test::waitForTask(digest.refresh(false));
    EXPECT_EQ(digest.summary(), four);
    EXPECT_EQ(published, 1);
    test::waitForTask(digest.refresh(false)); // within six hours
    EXPECT_EQ(calls, 2);
    test::waitForTask(digest.refresh(true)); // the same counters: not published again
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(published, 1);

    digest.markSeen();
    EXPECT_EQ(digest.summary()->newSinceSeen, 0);
    EXPECT_EQ(published, 2);
    // The counter is already 0, so nothing changes and nothing is published.
    digest.markSeen();
    EXPECT_EQ(published, 2);

    // Exactly six hours are enough for the next fetch, whose answer replaces the zeroed counter
    // with 4 again.
    clock.advance(std::chrono::hours(6));
    test::waitForTask(digest.refresh(false));
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(digest.summary(), four);

    // Clearing drops the summary but keeps the time of the last fetch.
    digest.clearSummary();
    EXPECT_EQ(digest.summary(), std::nullopt);
    EXPECT_TRUE(digest.lastFetchAt());
}

} // namespace
} // namespace quillstead
