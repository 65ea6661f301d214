/*
 * Follows usage events from capture through the client's queue to the batch endpoint, which a
 * loopback server plays. The client tests drive the client or its sink directly and keep the
 * identity in a temporary file, so a second client with the same configuration acts as a restart.
 * The bootstrap tests begin with settings and environment values, send through the shared facade
 * and look at what reached the server. Answers are scripted before the send they belong to, and
 * flush() is awaited where a test needs the events delivered.
 */
#include "app/Services/Diagnostics/AnalyticsBootstrap.h"
#include "app/Services/Diagnostics/UsageAnalyticsClient.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

// A body that is not a JSON object gives an empty object, so a malformed request shows up as a
// failed comparison in the caller.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// Every event sent to the peer's batch endpoint, in order.
QList<QJsonObject> sentEvents(const LoopbackServer &server)
{
    // Events are collected from requests, whatever the server answered. One that was sent, kept
    // after a failure and sent again is therefore listed twice.
    QList<QJsonObject> events;
    for (const RecordedRequest &request : server.requests()) {
        if (request.path != "/batch/")
            continue;
        for (const QJsonValue &event : bodyOf(request).value("batch").toArray())
            events.append(event.toObject());
    }
    return events;
}

class UsageAnalyticsClientTest : public ::testing::Test
{
protected:
    // The default threshold of 100 is far above what the tests queue, so nothing leaves before
    // flush() unless a test passes a smaller number.
    UsageAnalyticsClient::Config config(int flushAt = 100) const
    {
        UsageAnalyticsClient::Config c;
        c.projectKey = "phc_test";
        // The added slash checks the joining of host and path: the tests count requests to exactly
        // "/batch/", so a doubled slash would not be found.
        c.host = server.url().toString() + "/";
        c.personProfilesForIdentifiedOnly = true;
        c.flushAt = flushAt;
        // The path is the same on each call within a test, which lets a second client find the
        // identity the first one stored.
        c.identityPath = dir.filePath("analytics-identity.json");
        return c;
    }

    LoopbackServer server;
    TempDir dir;
};

TEST_F(UsageAnalyticsClientTest, SendsBatchesWithIdentityPropertiesAndSession)
{
    server.enqueue("POST", "/batch/", ScriptedResponse::json(200, R"({"status":1})"));
    UsageAnalyticsClient client(config());
    // Read before identify(), which replaces this id with "user-1". The value is needed later to
    // check the link between the two.
    const QString anonymous = client.distinctId();
    // The pattern is that of a version 7 UUID: the third group starts with the version digit 7,
    // the fourth with the variant digit 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(anonymous)
                    .hasMatch())
        << anonymous.toStdString();

    client.registerSuperProperties({{"environment", "dev"}});
    client.startSession();
    // Has a value only because startSession() came first; without a session this would dereference
    // an empty optional.
    const QString session = *client.sessionId();
    client.capture("opened", QVariantMap{{"n", 1}});
    client.identify("user-1", QVariantMap{{"email", "ada@example.com"}});
    client.capture("$set", QVariantMap{{"$set", QVariantMap{{"plan", "team"}}}});
    // Runs the event loop until the flush task ends, so the request has been answered when the
    // checks below begin.
    QCoro::waitFor(client.flush());

    // One request for three captures shows that the queue goes out as a single batch.
    ASSERT_EQ(server.count("POST", "/batch/"), 1);
    const RecordedRequest request = server.requests().front();
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(bodyOf(request).value("api_key").toString(), "phc_test");

    const QList<QJsonObject> events = sentEvents(server);
    ASSERT_EQ(events.size(), 3);
    const QJsonObject opened = events[0].value("properties").toObject();
    EXPECT_EQ(events[0].value("event").toString(), "opened");
    EXPECT_EQ(events[0].value("distinct_id").toString(), anonymous);
    EXPECT_EQ(opened.value("n").toInt(), 1);
    EXPECT_EQ(opened.value("environment").toString(), "dev");
    EXPECT_EQ(opened.value("$session_id").toString(), session);
    // Compared as a JSON value because toBool() would also give false for a missing key, and here
    // the key must be present.
    EXPECT_EQ(opened.value("$process_person_profile"), QJsonValue(false)) << "anonymous people get no profile";
    EXPECT_FALSE(events[0].value("timestamp").toString().isEmpty());
    // The ids have to differ per event, or a receiver that removes duplicates by id would merge
    // two events.
    EXPECT_NE(events[0].value("uuid").toString(), events[1].value("uuid").toString());

    EXPECT_EQ(events[1].value("event").toString(), "$identify");
    EXPECT_EQ(events[1].value("distinct_id").toString(), "user-1");
    const QJsonObject identify = events[1].value("properties").toObject();
    // Carries the earlier anonymous id next to the new one, so events sent before the sign-in can
    // be joined to the same person.
    EXPECT_EQ(identify.value("$anon_distinct_id").toString(), anonymous);
    EXPECT_EQ(identify.value("$set").toObject(), (QJsonObject{{"email", "ada@example.com"}}));
    // The flag marks events of anonymous people. From the identify event on it must be absent, not
    // merely true.
    EXPECT_FALSE(identify.contains("$process_person_profile"));

    EXPECT_EQ(events[2].value("distinct_id").toString(), "user-1");
    EXPECT_EQ(events[2].value("properties").toObject().value("$set").toObject(), (QJsonObject{{"plan", "team"}}));
    EXPECT_FALSE(events[2].value("properties").toObject().contains("$process_person_profile"));

    // The identified person survives a restart; a reset makes a new anonymous one.
    UsageAnalyticsClient restarted(config());
    // The first client is still alive here, so the identity must have been written by the time of
    // identify() and not on destruction.
    EXPECT_EQ(restarted.distinctId(), "user-1");
    EXPECT_TRUE(restarted.isIdentified());
    restarted.reset();
    EXPECT_NE(restarted.distinctId(), "user-1");
    EXPECT_FALSE(restarted.isIdentified());
    EXPECT_EQ(restarted.sessionId(), std::nullopt);
}

// A signed-in user's start identifies the same person again; that must not cost a disk flush.
TEST_F(UsageAnalyticsClientTest, IdentifyingTheSamePersonAgainLeavesTheIdentityFileAlone)
{
    const QString path = config().identityPath;
    // One day back is far enough that a rewrite is told apart from the marked time without waiting
    // for the file clock to tick.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    // Sets the file's modification time to the marker. The file has to be open for that, and
    // ReadWrite mode opens it without emptying it.
    const auto age = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    };
    const auto rewritten = [&] { return QFileInfo(path).lastModified().toUTC() != old; };
    {
        // This client has its own scope, so it is gone, with "user-1" stored, before the next one
        // reads the file.
        UsageAnalyticsClient client(config());
        client.identify("user-1");
    }
    UsageAnalyticsClient client(config());
    // Done after the second client is built, so a write during its construction would not be
    // counted against identify().
    age();
    // New person properties with a known id are no reason to write: they go out with the event,
    // while the id on disk stays the same.
    client.identify("user-1", QVariantMap{{"email", "ada@example.com"}});
    EXPECT_FALSE(rewritten());
    // The counter-check: a different person must cause a write, which also proves that the marker
    // can detect one.
    client.identify("user-2");
    EXPECT_TRUE(rewritten());
    UsageAnalyticsClient restarted(config());
    EXPECT_EQ(restarted.distinctId(), "user-2");
}

TEST_F(UsageAnalyticsClientTest, KeepsEventsOnServerFailureAndDropsRefusedBatches)
{
    // The answers are used in this order, one per flush: a server failure, a success, then a
    // refusal.
    server.enqueue("POST", "/batch/", ScriptedResponse::json(503, "{}"));
    server.enqueue("POST", "/batch/", ScriptedResponse::json(200, "{}"));
    server.enqueue("POST", "/batch/", ScriptedResponse::json(400, R"({"error":"bad"})"));
    UsageAnalyticsClient client(config());

    client.capture("first");
    QCoro::waitFor(client.flush());
    EXPECT_EQ(client.queuedCount(), 1) << "a 5xx keeps the batch";

    client.capture("second");
    QCoro::waitFor(client.flush());
    EXPECT_EQ(client.queuedCount(), 0);
    const auto requests = server.requests();
    // Guards the index 1 below. The third flush has not happened yet, so there are two requests so
    // far.
    ASSERT_EQ(requests.size(), 2u);
    // The second request holds the kept event and the new one, and the kept one stays in front, so
    // order survives a failed send.
    EXPECT_EQ(bodyOf(requests[1]).value("batch").toArray().size(), 2);
    EXPECT_EQ(bodyOf(requests[1]).value("batch").toArray().at(0).toObject().value("event").toString(), "first");

    client.capture("refused");
    QCoro::waitFor(client.flush());
    // A 400 would come back for the same batch again, so it is dropped; keeping it would hold up
    // the events queued behind it.
    EXPECT_EQ(client.queuedCount(), 0) << "a refused batch is not retried";
}

TEST_F(UsageAnalyticsClientTest, AClientDestroyedWhileSendingFailsTheFlushAsCancelled)
{
    ScriptedResponse slow = ScriptedResponse::json(200, "{}");
    // The long delay keeps the request unanswered while the client is destroyed.
    slow.delay = std::chrono::seconds(3);
    server.enqueue("POST", "/batch/", slow);
    auto client = std::make_unique<UsageAnalyticsClient>(config());
    client->capture("lost");
    auto flushing = client->flush();
    // Waits until the server has the request, so the destruction falls in the middle of a send and
    // not before it.
    ASSERT_TRUE(processEventsUntil([&] { return server.count("POST", "/batch/") == 1; }));
    client.reset();
    // The task outlives its client and must still end, with the cancellation error, so that
    // whoever awaits it is not left hanging.
    EXPECT_TRUE(failureOf<OperationCancelled>(std::move(flushing)));
}

TEST_F(UsageAnalyticsClientTest, SendsOnItsOwnOnceEnoughEventsAreQueued)
{
    server.enqueue("POST", "/batch/", ScriptedResponse::json(200, "{}"));
    UsageAnalyticsClient client(config(2));
    client.capture("one");
    // The condition is never true, so this only runs the event loop for a short while, giving a
    // send that comes too early the chance to show.
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(server.count("POST", "/batch/"), 0);
    // The queue reaches its threshold of two here, and the send has to start without a call to
    // flush().
    client.capture("two");
    ASSERT_TRUE(processEventsUntil([&] { return server.count("POST", "/batch/") == 1; }));
    EXPECT_EQ(sentEvents(server).size(), 2);
}

TEST_F(UsageAnalyticsClientTest, SinkReRegistersSuperPropertiesAfterResetAndTouchesOnlyAnExistingSession)
{
    // In place before the sink is built, so the session times below can be compared exactly with
    // the manual clock.
    ScopedManualClock clock;
    server.enqueue("POST", "/batch/", ScriptedResponse::json(200, "{}"));
    UsageAnalyticsSink sink(std::make_unique<UsageAnalyticsClient>(config()), {{"cpu_arch", "x86_64"}});

    sink.touchSession();
    EXPECT_EQ(sink.currentSessionId(), std::nullopt);
    EXPECT_FALSE(sink.client().sessionActivityAt().isValid()) << "no session: nothing is set";

    sink.startSession();
    const auto session = sink.currentSessionId();
    ASSERT_TRUE(session.has_value());
    // Time has to move between start and touch; otherwise the activity time would be right even if
    // touchSession() did nothing.
    clock.clock.advance(5min);
    sink.touchSession();
    EXPECT_EQ(sink.currentSessionId(), session);
    EXPECT_EQ(sink.client().sessionActivityAt(), clock.clock.now());

    // Clears the client's registered properties along with the identity. The sink must put its own
    // back, or the next event would lack cpu_arch.
    sink.reset();
    sink.capture("after reset", {});
    QCoro::waitFor(sink.client().flush());
    const QList<QJsonObject> events = sentEvents(server);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("properties").toObject().value("cpu_arch").toString(), "x86_64");
}

// The bootstrap installs into whatever Analytics::shared() is; each test gets its own facade.
class AnalyticsBootstrapTest : public ::testing::Test
{
protected:
    // The bootstrap remembers across the process that it was started, so the reset runs before and
    // after each test. The destructor's body runs before the members go, so the server and the
    // facade still exist at that point.
    AnalyticsBootstrapTest() { AnalyticsBootstrap::resetForTesting(); }
    ~AnalyticsBootstrapTest() override { AnalyticsBootstrap::resetForTesting(); }

    QVariantMap settings(const QString &key, const QString &host) const
    {
        return {{"ANALYTICS_PROJECT_KEY", key}, {"ANALYTICS_HOST", host}};
    }
    // Everything the installed sink has queued, as the peer received it, apart from the client's
    // own "Application Opened" (counted in `lifecycleEvents`).
    QList<QJsonObject> flushAndCollect()
    {
        server.enqueue("POST", "/batch/", ScriptedResponse::json(200, "{}"));
        // There may be no sink, as after a start without settings; then nothing is flushed and the
        // list holds just what the server already has.
        if (auto sink = AnalyticsBootstrap::installedSinkForTesting())
            QCoro::waitFor(sink->client().flush());
        QList<QJsonObject> events;
        for (const QJsonObject &event : sentEvents(server)) {
            // Counted apart so that the indexes in the tests refer to their own events. The server
            // keeps its earlier requests, so a second call would count the same event again.
            if (event.value("event").toString() == "Application Opened")
                ++lifecycleEvents;
            else
                events.append(event);
        }
        return events;
    }
    int lifecycleEvents = 0;

    ScopedAppPaths paths;
    LoopbackServer server;
    Analytics analytics{[] { return QDateTime::currentDateTimeUtc(); }};
    // Declared after the facade it points to, so the shared pointer is restored before the facade
    // is destroyed.
    SharedInstance<Analytics>::ScopedOverride installedAnalytics{&analytics};
};

TEST_F(AnalyticsBootstrapTest, EnvironmentValuesStandInForUnexpandedReferences)
{
    LogCapture log("com.quillstead.app.analytics");
    // Both values are references that were never replaced by real text. They count as missing, so
    // the environment's values are used.
    QVariantMap info = settings("$(ANALYTICS_PROJECT_KEY)", "$(ANALYTICS_HOST)");
    info.insert("CFBundleShortVersionString", "1.4.2");
    AnalyticsBootstrap::start(
        info, {{"ANALYTICS_PROJECT_KEY", "phc_env"}, {"ANALYTICS_HOST", server.url().toString()}, {"APP_ENV", "Dev"}});
    ASSERT_TRUE(analytics.isConfigured());
    // Compares the whole list, so a second message fails too. "Dev" has become "dev" on the way.
    EXPECT_EQ(log.messages(), QStringList{"analytics init — host=" + server.url().toString() + " env=dev"});

    analytics.identify("user-1");
    analytics.capture("opened");
    const QList<QJsonObject> events = flushAndCollect();
    // The identify event comes first, then "opened"; the client's own start event has already been
    // taken out.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(lifecycleEvents, 1) << "life-cycle capture is on";
    EXPECT_EQ(bodyOf(server.requests().back()).value("api_key").toString(), "phc_env");
    // The version given in the info map under the bundle's key arrives as a property of the
    // person.
    EXPECT_EQ(events[0].value("properties").toObject().value("$set").toObject().value("app_version").toString(),
              "1.4.2");
    const QJsonObject properties = events[1].value("properties").toObject();
    EXPECT_EQ(properties.value("environment").toString(), "dev");
    // The values depend on the machine, so they are only required not to be empty.
    for (const char *key : {"hardware_model", "cpu_brand", "cpu_arch"})
        EXPECT_FALSE(properties.value(key).toString().isEmpty()) << key;
}

TEST_F(AnalyticsBootstrapTest, OnlyTheFirstStartCountsEvenWhenItFoundNoSettings)
{
    LogCapture log("com.quillstead.app.analytics");
    // With neither settings nor environment the start configures nothing, yet it still uses up the
    // one start that counts.
    AnalyticsBootstrap::start({}, {});
    EXPECT_FALSE(analytics.isConfigured());
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages()[0].contains("did not resolve — product analytics are DISABLED for this build."));
    EXPECT_TRUE(log.messages()[0].contains("~/.config/Quillstead/config.ini or in the environment"));
    EXPECT_FALSE(log.messages()[0].contains("bundle")) << "this system has no bundle information";
    EXPECT_EQ(log.lines()[0].type, QtCriticalMsg);

    // These settings would be enough on their own, which shows that the earlier start is what
    // stops this one.
    AnalyticsBootstrap::start(settings("phc_1", server.url().toString()), {{"APP_ENV", "prod"}});
    EXPECT_FALSE(analytics.isConfigured()) << "a later start does not retry";
    EXPECT_EQ(log.messages().size(), 1);
}

TEST_F(AnalyticsBootstrapTest, WithoutAppEnvEventsReportUnknownAndKeepTheirPropertiesAcrossReset)
{
    LogCapture log("com.quillstead.app.analytics");
    AnalyticsBootstrap::start(settings("phc_1", server.url().toString()), {});
    // The other key and host make it visible which start won: the batch must arrive at the test
    // server with "phc_1".
    AnalyticsBootstrap::start(settings("phc_2", "http://127.0.0.1:1"), {});
    ASSERT_TRUE(analytics.isConfigured());
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("APP_ENV did not resolve — events will report environment=unknown."));
    EXPECT_TRUE(messages[0].contains("~/.config/Quillstead/config.ini or in the environment"));
    EXPECT_FALSE(messages[0].contains("bundle")) << "this system has no bundle information";

    // Comes before the capture on purpose: the event must still have the environment and the
    // hardware properties afterwards.
    analytics.reset();
    analytics.capture("after reset");
    const QList<QJsonObject> events = flushAndCollect();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(bodyOf(server.requests().back()).value("api_key").toString(), "phc_1");
    const QJsonObject properties = events[0].value("properties").toObject();
    EXPECT_EQ(properties.value("environment").toString(), "unknown");
    for (const char *key : {"hardware_model", "cpu_brand", "cpu_arch"})
        EXPECT_TRUE(properties.contains(key)) << key;
}

TEST(AnalyticsBootstrapInfo, ConfiguredSettingsJoinTheBundleInformation)
{
    // The first argument holds configured values and the last one build defaults, so the
    // placeholder is tested as a default.
    const AppConfig config({{"ANALYTICS_HOST", "https://events.example"}, {"APP_ENV", "dev"}}, QString(),
                           {{"ANALYTICS_PROJECT_KEY", "REPLACE_ANALYTICS_PROJECT_KEY"}});
    const QVariantMap info = AnalyticsBootstrap::bundleInfo(config);
    EXPECT_EQ(info.value("ANALYTICS_HOST"), "https://events.example");
    EXPECT_EQ(info.value("APP_ENV"), "dev");
    EXPECT_FALSE(info.contains("ANALYTICS_PROJECT_KEY")) << "a placeholder build default is no setting";
    // No setting provides the version, so it must come from the bundle information that the
    // settings are joined to.
    EXPECT_TRUE(info.contains("CFBundleShortVersionString"));
}

} // namespace
