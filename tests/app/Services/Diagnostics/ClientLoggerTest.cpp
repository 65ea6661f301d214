/*
 * Runs a ClientLogger against a development backend, a manual clock and temporary state folders,
 * and checks what it queues, saves and uploads. A typical test lays down files as an earlier
 * launch would have left them, calls start(), record(), a harvest or flush(), and then compares
 * the queue in memory, the JSON files in the state folder and the requests the backend recorded.
 * File work and delayed flushes run apart from the calling code, so tests wait for the file work
 * or pump events before they look. Delays and back-offs can be checked to the millisecond because
 * the tests advance the clock themselves.
 */
#include "app/Services/Diagnostics/ClientLogger.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/CrashReportSummary.h"
#include "core/Services/Diagnostics/LogStore.h"
#include "core/Services/Diagnostics/Logger.h"
#include "tests/support/CrashReportFixtures.h"
#include "tests/support/FakeSignInAccess.h"
#include "tests/support/ManualClock.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/DiagnosticsRoutes.h"

#include "tests/support/QtPrinters.h"
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace quillstead {
namespace {

using namespace std::chrono_literals;

// One recorded client-log request, with its JSON body already parsed.
struct Upload
{
    std::string path;
    QJsonObject body;
    // Empty when the request carried no Authorization header, which is how the signed-out test
    // tells an anonymous upload.
    std::string authorization;
    QStringList events; // event texts, in order
};

// The fixture's members are built before a test body runs and destroyed after it, so they outlive
// the loggers, which are locals of the tests.
class ClientLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogStore::shared().clear(); // entries of earlier tests carry the same manual dates
        ASSERT_TRUE(contacts.started);
    }

    void useBase(const QString &base) { contacts.useBase(base); }

    static QString statePath(const QString &name) { return QDir(ClientLogger::stateDir()).filePath(name); }

    // A failed ASSERT here returns from this helper alone; the test that called it is marked
    // failed but runs on. The file is closed, and so flushed, when the helper returns.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives an empty array when the file cannot be opened, so an absent file and an empty one look
    // the same to the caller.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Leaves a queue file as an earlier launch would, with events "<area>-<i>".
    void queueFromEarlierLaunch(int count, const QString &area = QStringLiteral("hud"), ClientLogQueue queue = {})
    {
        // The events share the current manual time, so their order in the queue shows in their
        // numbers alone: a count of 3 gives hud-0, hud-1, hud-2.
        for (int i = 0; i < count; ++i)
            queue.append(
                ClientLogEvent::make(area, QStringLiteral("%1-%2").arg(area).arg(i), std::nullopt, time.clock.now()));
        writeFile(statePath(ClientLogger::queueFileName), queue.toJson());
    }

    // Decodes the backend's whole request record again on each call, so counts are totals since
    // the test began and not since the last flush.
    std::vector<Upload> uploads() const
    {
        std::vector<Upload> found;
        for (const auto &request : backend.requests()) {
            // Searching backwards from position 0 makes this a prefix test, so both
            // /v1/client-logs and /v1/client-logs/anon are taken.
            if (request.path.rfind("/v1/client-logs", 0) != 0)
                continue;
            Upload upload{request.path,
                          QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object(),
                          request.headers.count("Authorization") ? request.headers.find("Authorization")->second : "",
                          {}};
            for (const QJsonValue &event : upload.body.value("events").toArray())
                upload.events.append(event.toObject().value("event").toString());
            found.push_back(upload);
        }
        return found;
    }

    // Joins the batches in the order the backend received them, so a lost, repeated or reordered
    // event shows up in one comparison.
    QStringList uploadedEvents() const
    {
        QStringList all;
        for (const Upload &upload : uploads())
            all += upload.events;
        return all;
    }

    static QStringList texts(const ClientLogQueue &queue)
    {
        QStringList all;
        for (const ClientLogEvent &event : queue.events)
            all.append(event.event());
        return all;
    }

    // Blocks until the coroutine has finished while still running an event loop. A test that must
    // act in the middle of a flush keeps the task from logger.flush() instead.
    static void flush(ClientLogger &logger) { QCoro::waitFor(logger.flush()); }

    test::ScopedManualClock time;
    test::ScopedAppPaths paths;
    test::ScopedTempDefaults defaults;
    test::ScopedContactsBackend contacts;
    // Refers into contacts, so it has to be declared after it.
    devbackend::DevBackend &backend = contacts.backend;
};

TEST_F(ClientLoggerTest, StartTurnsAnUncleanPreviousLaunchIntoOneLifecycleEvent)
{
    // A marker whose cleanExit is false is what a launch leaves behind when it never reached
    // markCleanExit().
    writeFile(statePath(ClientLogger::sessionFileName),
              ClientLogSessionMarker{"OLD-SESSION", "2026-01-14T08:00:00Z", false}.toJson());
    ClientLogger logger;
    logger.start();
    // The first start leaves a marker of its own with cleanExit false. A second start that did the
    // work again could take that for another crashed launch, so the count below must stay at 1.
    logger.start();
    // The event comes from files that are read off the calling thread, so the queue must not be
    // checked before that work is done.
    logger.waitForFileWork();

    ASSERT_EQ(logger.queue().events.size(), 1);
    const ClientLogEvent &event = logger.queue().events.front();
    EXPECT_EQ(event.area(), "lifecycle");
    EXPECT_EQ(event.event(), "previous_session_abnormal_exit");
    EXPECT_EQ(event.context->value("prev_session_id"), "OLD-SESSION");

    const auto marker = ClientLogSessionMarker::fromJson(readFile(statePath(ClientLogger::sessionFileName)));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->sessionId, logger.sessionId());
    // The manual clock's time at the start, which shows that the marker is dated by that clock and
    // not by the system's.
    EXPECT_EQ(marker->launchedAt, "2026-01-15T09:00:00Z");
    EXPECT_FALSE(marker->cleanExit);
    EXPECT_EQ(ClientLogQueue::fromJson(readFile(statePath(ClientLogger::queueFileName))), logger.queue());

    // The marker is read back straight away with no wait for file work, so markCleanExit() must
    // have written it by the time it returns.
    logger.markCleanExit();
    EXPECT_TRUE(ClientLogSessionMarker::fromJson(readFile(statePath(ClientLogger::sessionFileName)))->cleanExit);

    // Stands for the launch after a clean exit: it loads the saved queue with its one event, finds
    // cleanExit true and must add nothing.
    ClientLogger next;
    next.start();
    next.waitForFileWork();
    EXPECT_EQ(next.queue(), logger.queue()) << "a clean exit adds no event";
}

// A hang report that is a pipe nobody writes yet: opening it to read would block until the test
// writes it. A start that read it on the calling (GUI) thread would not return until the rescue
// writer below gave up waiting; and it is not read at all, so the file work never waits on it.
TEST_F(ClientLoggerTest, StartLeavesItsFileWorkToAnotherThread)
{
    writeFile(statePath(ClientLogger::sessionFileName),
              ClientLogSessionMarker{"OLD-SESSION", "2026-01-14T08:00:00Z", false}.toJson());
    QDir().mkpath(ClientLogger::hangReportsDir());
    const QString report = QDir(ClientLogger::hangReportsDir()).filePath("hang-2025-01-31T14-05-09.txt");
    // Opening a FIFO for reading blocks until some process opens it for writing, which turns any
    // attempt to read the report into a visible stall.
    ASSERT_EQ(::mkfifo(QFile::encodeName(report).constData(), 0600), 0);
    test::PipeRescue rescue(report, 10s);
    ClientLogger logger;
    logger.start();
    EXPECT_FALSE(rescue.rescued()) << "start() waited on the report file";

    logger.waitForFileWork();
    rescue.done();
    EXPECT_FALSE(rescue.rescued()) << "the file work waited on the report file";
    // The event about the earlier session comes before the harvested report, and a report that is
    // no regular file is still mentioned, as unreadable.
    EXPECT_EQ(texts(logger.queue()),
              (QStringList{"previous_session_abnormal_exit", "hang-2025-01-31T14-05-09.txt: (unreadable)"}));
    EXPECT_EQ(ClientLogSessionMarker::fromJson(readFile(statePath(ClientLogger::sessionFileName)))->sessionId,
              logger.sessionId());
    EXPECT_EQ(ClientLogQueue::fromJson(readFile(statePath(ClientLogger::queueFileName))), logger.queue());
}

TEST_F(ClientLoggerTest, CleanExitLeavesAnotherLaunchsMarkerAlone)
{
    ClientLogger logger;
    logger.start();
    logger.waitForFileWork();
    const QByteArray other = ClientLogSessionMarker{"OTHER", "2026-01-15T09:00:00Z", false}.toJson();
    // Another launch has taken over the marker. Its session id differs from this logger's, so
    // markCleanExit() must not overwrite it.
    writeFile(statePath(ClientLogger::sessionFileName), other);
    logger.record("hud", "banner");
    // Lets the save for "banner" finish first; a save still under way could put the queue file
    // back after it is removed below.
    logger.waitForFileWork();
    // With the file gone, the queue read at the end can have come from markCleanExit() alone, so
    // that call saves the queue even when it leaves the marker untouched.
    QFile::remove(statePath(ClientLogger::queueFileName));
    logger.markCleanExit();
    EXPECT_EQ(readFile(statePath(ClientLogger::sessionFileName)), other);
    EXPECT_EQ(ClientLogQueue::fromJson(readFile(statePath(ClientLogger::queueFileName))), logger.queue());
}

TEST_F(ClientLoggerTest, EventsRecordedBeforeStartKeepThoseOfEarlierLaunches)
{
    queueFromEarlierLaunch(3);
    ClientLogger logger;
    // Recorded before the saved queue has been loaded by start(). Loading must put the older
    // events in front of this one, and the save must not replace them with it.
    logger.record("hud", "early");
    logger.start();
    logger.waitForFileWork();
    EXPECT_EQ(texts(logger.queue()), (QStringList{"hud-0", "hud-1", "hud-2", "early"}));
}

TEST_F(ClientLoggerTest, RecordsCloseTogetherGoOutInOneDelayedFlush)
{
    // While this object lives the logger counts as signed in, so uploads carry the bearer token
    // and go to the plain path.
    test::FakeSignInAccess signIn;
    ClientLogger logger;
    // The first record sets the 5 s delay going. The later ones, at 2 s and 4 s, neither restart
    // it nor add another.
    logger.record("hud", "one");
    time.clock.advance(2s);
    logger.record("hud", "two", ClientLogContext{{"cause", "no_buffers"}});
    time.clock.advance(2s);
    logger.record("hud", "three");
    logger.waitForFileWork();
    // All three events are already on disk before anything is sent, so they would survive a crash
    // during the delay.
    EXPECT_EQ(ClientLogQueue::fromJson(readFile(statePath(ClientLogger::queueFileName)))->events.size(), 3);

    // 2 s + 2 s + 900 ms is 4.9 s after the first record, just short of the delay; the 100 ms
    // below completes it.
    time.clock.advance(900ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(uploads().empty());
    time.clock.advance(100ms);
    // Waits for both conditions, because the queue can be empty while the delayed flush is still
    // finishing.
    ASSERT_TRUE(test::processEventsUntil([&] { return logger.queue().isEmpty() && !logger.hasPendingDelayedFlush(); }));

    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/v1/client-logs");
    EXPECT_EQ(sent[0].authorization, "Bearer test-access-token");
    EXPECT_EQ(sent[0].events, (QStringList{"one", "two", "three"}));
    const QJsonObject body = sent[0].body;
    EXPECT_EQ(body.value("platform"), "linux");
    EXPECT_EQ(body.value("app_version"), "1.4.2 (318)");
    EXPECT_EQ(body.value("os_version"), QSysInfo::prettyProductName());
    EXPECT_EQ(body.value("session_id"), logger.sessionId());
    // The install id belongs to anonymous uploads; a signed-in body must not carry it.
    EXPECT_FALSE(body.contains("install_id"));
    EXPECT_EQ(body.value("events").toArray()[1].toObject().value("context").toObject().value("cause"), "no_buffers");
    // One 5 s sleep for three records shows that they shared a single delayed flush.
    EXPECT_EQ(std::count(time.clock.requestedSleeps().begin(), time.clock.requestedSleeps().end(), 5000ms), 1);
}

TEST_F(ClientLoggerTest, FlushSendsBatchesOfFiftyUntilTheQueueIsEmpty)
{
    test::FakeSignInAccess signIn;
    // 120 events make two full batches and a rest: 50 + 50 + 20.
    queueFromEarlierLaunch(120);
    ClientLogger logger;
    // start() was never called, so flush() itself has to bring in the saved queue.
    flush(logger);

    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].events.size(), 50);
    EXPECT_EQ(sent[1].events.size(), 50);
    EXPECT_EQ(sent[2].events.size(), 20);
    EXPECT_EQ(sent[2].events.back(), "hud-119");
    EXPECT_TRUE(logger.queue().isEmpty());
    logger.waitForFileWork();
    // The emptied queue is saved too; otherwise the next launch would load and send the same
    // events again.
    EXPECT_EQ(readFile(statePath(ClientLogger::queueFileName)), QByteArray(R"({"events":[]})"));
}

TEST_F(ClientLoggerTest, ServerFailureKeepsTheRestAndBacksOff)
{
    test::FakeSignInAccess signIn;
    queueFromEarlierLaunch(120);
    // The scripted answers are used one per upload: 0 lets the first through, and 500 and 503 fail
    // the second and third. Later uploads are accepted.
    devbackend::scriptDiagnosticsAnswers(backend, "/v1/client-logs", {0, 500, 503});
    ClientLogger logger;
    flush(logger);
    EXPECT_EQ(uploads().size(), 2u);
    // The first 50 of 120 were accepted and removed. The failed second batch stays whole at the
    // front, and the flush stops there instead of trying the third.
    ASSERT_EQ(logger.queue().events.size(), 70);
    EXPECT_EQ(logger.queue().events.front().event(), "hud-50");
    // The first failure in a row sets a wait of 30 s.
    EXPECT_EQ(logger.backoff().nextAttemptAt, time.clock.now().addSecs(30));

    // One second short of the back-off, so the flush must return without a request.
    time.clock.advance(29s);
    flush(logger);
    EXPECT_EQ(uploads().size(), 2u) << "no upload inside the back-off";

    time.clock.advance(1s);
    flush(logger);
    EXPECT_EQ(uploads().size(), 3u);
    EXPECT_EQ(logger.backoff().consecutiveFailures, 2);
    // The wait doubles to 60 s after the second failure and counts from that failure, not from the
    // first.
    EXPECT_EQ(logger.backoff().nextAttemptAt, time.clock.now().addSecs(60));

    time.clock.advance(60s);
    flush(logger);
    // Both remaining batches, 50 and 20, went out in one flush, and a success clears the failure
    // count as well as the wait.
    EXPECT_TRUE(logger.queue().isEmpty());
    EXPECT_EQ(logger.backoff(), ClientLogBackoff());
}

// A 400 is treated differently from a 5xx: the batch is thrown away, since sending the same events
// again would meet the same answer, but the flush still stops and waits.
TEST_F(ClientLoggerTest, RejectedBatchIsDroppedLoggedAndStillBacksOff)
{
    LogStore::installMessageHandler();
    test::FakeSignInAccess signIn;
    queueFromEarlierLaunch(70);
    devbackend::scriptDiagnosticsAnswers(backend, "/v1/client-logs", {400});
    ClientLogger logger;
    flush(logger);
    // Taken out before the first ASSERT, because a failing ASSERT leaves the test at once and
    // would keep the handler installed for later tests.
    LogStore::removeMessageHandler();

    EXPECT_EQ(uploads().size(), 1u);
    // hud-0 to hud-49 are gone, and the other 20 were not tried in this flush.
    ASSERT_EQ(logger.queue().events.size(), 20);
    EXPECT_EQ(logger.queue().events.front().event(), "hud-50");
    EXPECT_EQ(logger.backoff().nextAttemptAt, time.clock.now().addSecs(30));
    // The clock has not moved since the flush, so the rejection message carries this very time.
    const auto logged = LogStore::shared().entries(time.clock.now(), "com.quillstead");
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const LogEntry &entry) {
        return entry.category == "clientlog" && entry.message == "client-log batch rejected 400 — dropping 50 event(s)";
    }));
}

TEST_F(ClientLoggerTest, SignedOutSendsOnlyWhitelistedAreasAnonymously)
{
    ClientLogQueue mixed;
    // The two areas alternate, so the eligible events have to be picked from between the others
    // and cannot be cut off the front.
    for (int i = 0; i < 3; ++i) {
        mixed.append(ClientLogEvent::make("hud", QStringLiteral("hud-%1").arg(i), std::nullopt, time.clock.now()));
        mixed.append(ClientLogEvent::make("auth", QStringLiteral("auth-%1").arg(i), std::nullopt, time.clock.now()));
    }
    writeFile(statePath(ClientLogger::queueFileName), mixed.toJson());
    ClientLogger logger;
    flush(logger);

    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/v1/client-logs/anon");
    EXPECT_EQ(sent[0].authorization, "");
    // Signed out, the hud events are held back and keep their order in the queue until a signed-in
    // flush can send them.
    EXPECT_EQ(sent[0].events, (QStringList{"auth-0", "auth-1", "auth-2"}));
    const QString installId = sent[0].body.value("install_id").toString();
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(installId.size(), 36);
    EXPECT_EQ(installId, installId.toUpper());
    // The id is kept in the defaults store, so later anonymous uploads can carry the same one.
    EXPECT_EQ(defaults.store().string(ClientLogger::installIdKey), installId);
    EXPECT_EQ(texts(logger.queue()), (QStringList{"hud-0", "hud-1", "hud-2"}));

    // A token that is missing also counts as signed out; with nothing eligible the back-off stays.
    test::FakeSignInAccess noToken;
    noToken.accessToken.reset();
    flush(logger);
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(logger.backoff(), ClientLogBackoff());
    EXPECT_EQ(ClientLogger::installId(), installId);
}

TEST_F(ClientLoggerTest, EndpointFollowsTheBaseSetting)
{
    struct Row
    {
        const char *row;
        QString base;
        // No value means that the logger has no usable endpoint at all.
        std::optional<QString> endpoint;
    };
    // Whitespace around the base is trimmed, but a trailing slash is kept and so gives a double
    // slash. The unfilled placeholder and a blank base give no endpoint.
    const std::vector<Row> rows = {
        {"trailing space", "https://api.example \n", "https://api.example/v1/client-logs"},
        {"trailing slash", "https://api.example/", "https://api.example//v1/client-logs"},
        {"placeholder", "https://REPLACE_CONTACTS_API_BASE_URL", std::nullopt},
        {"blank", " \t\n", std::nullopt},
    };
    // One logger serves all the rows, so endpointURL() must read the setting on each call and not
    // remember an earlier answer.
    ClientLogger logger;
    for (const Row &row : rows) {
        useBase(row.base);
        const auto url = logger.endpointURL();
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, row.endpoint) << row.row;
    }
}

TEST_F(ClientLoggerTest, NoEndpointMakesEveryFlushAFailure)
{
    test::FakeSignInAccess signIn;
    queueFromEarlierLaunch(5);
    useBase("https://REPLACE_CONTACTS_API_BASE_URL");
    ClientLogger logger;
    flush(logger);
    // Passes the 30 s back-off of the first failure; without this the second flush would be
    // skipped and the count would stay at 1.
    time.clock.advance(30s);
    flush(logger);
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(logger.backoff().consecutiveFailures, 2);
    // A flush without an endpoint counts as a failure but loses nothing.
    EXPECT_EQ(logger.queue().events.size(), 5);
}

// The periodic loop's flush and a delayed flush can overlap while an upload is awaited; the second
// must not take and then remove the same batch again.
TEST_F(ClientLoggerTest, OverlappingFlushesNeverDropUnsentEvents)
{
    test::FakeSignInAccess signIn;
    signIn.holdCall = 2; // the first upload's own refresh, after its batch was taken
    queueFromEarlierLaunch(60);
    ClientLogger logger;

    auto first = logger.flush();
    // Now the first flush is suspended with hud-0 to hud-49 taken but not yet sent, which is the
    // moment at which a second flush could take them again.
    ASSERT_TRUE(test::processEventsUntil([&] { return signIn.refreshCalls == 2; }));
    auto second = logger.flush();
    // Added behind the batch in flight, so finishing that batch must not remove this event.
    logger.record("hud", "during upload");
    signIn.release.complete(true);
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));

    QStringList expected;
    for (int i = 0; i < 60; ++i)
        expected.append(QStringLiteral("hud-%1").arg(i));
    expected.append("during upload");
    // Compares the full list of 61 texts, so a gap, a duplicate or a changed order would each
    // fail.
    EXPECT_EQ(uploadedEvents(), expected);
    EXPECT_TRUE(logger.queue().isEmpty());
}

TEST_F(ClientLoggerTest, EventsPushedOutDuringAnUploadDoNotTakeUnsentOnesWithThem)
{
    test::FakeSignInAccess signIn;
    signIn.holdCall = 2;
    // 500 events fill the queue to its limit, so each further record pushes out the oldest one.
    queueFromEarlierLaunch(500);
    // Accepts the first batch and fails the second, which leaves the queue standing as it was
    // right after the first removal.
    devbackend::scriptDiagnosticsAnswers(backend, "/v1/client-logs", {0, 500});
    ClientLogger logger;

    auto running = logger.flush();
    ASSERT_TRUE(test::processEventsUntil([&] { return signIn.refreshCalls == 2; }));
    for (int i = 0; i < 30; ++i)
        logger.record("hud", QStringLiteral("new-%1").arg(i)); // pushes hud-0..hud-29 out
    signIn.release.complete(true);
    QCoro::waitFor(std::move(running));

    // The 30 new events push out hud-0 to hud-29, which were already in the batch being sent. Of
    // that batch just hud-30 to hud-49 are still queued, so finishing it removes 20: 500 - 20 =
    // 480. Removing 50 from the front would lose hud-50 to hud-79 unsent.
    ASSERT_EQ(logger.queue().events.size(), 480);
    EXPECT_EQ(logger.queue().events.front().event(), "hud-50");
    EXPECT_EQ(logger.queue().events.back().event(), "new-29");
}

TEST_F(ClientLoggerTest, TheLoopHarvestsAndUploadsEveryMinute)
{
    LogStore::installMessageHandler();
    test::FakeSignInAccess signIn;
    ClientLogger logger;
    logger.start();
    time.clock.advance(5s); // the start's delayed flush: nothing queued yet
    QCoreApplication::processEvents();
    // Logged at 5 s, after the start's own flush, so it waits for the pass at 60 s to be harvested
    // and sent.
    qCCritical(Log::auth, "refresh failed: %s", "timeout");
    time.clock.advance(55s);
    ASSERT_TRUE(test::processEventsUntil([&] { return !uploads().empty(); }));
    LogStore::removeMessageHandler();

    EXPECT_EQ(uploads().front().events, QStringList{"refresh failed: timeout"});
    EXPECT_EQ(uploads().front().body.value("events").toArray()[0].toObject().value("area"), "oslog:auth");
}

// Hang and crash report harvests --------------------------------------------------------------

class ClientLogHarvestTest : public ClientLoggerTest
{
protected:
    static QString hangPath(const QString &name) { return QDir(ClientLogger::hangReportsDir()).filePath(name); }
    static QString crashPath(const QString &name, bool retired = false)
    {
        const QDir dir(ClientLogger::diagnosticReportsDir());
        return retired ? dir.filePath("Retired/" + name) : dir.filePath(name);
    }
    // Sorted, so the checks do not depend on the order in which names were saved. An absent file
    // gives an empty list.
    static QStringList seen(const QString &fileName)
    {
        QStringList names;
        for (const QJsonValue &name : QJsonDocument::fromJson(readFile(statePath(fileName))).array())
            names.append(name.toString());
        names.sort();
        return names;
    }
    // Age is counted back from the manual clock. Left alone, the file would carry the system's
    // time, which has no relation to the clock the logger uses.
    void writeCrash(const QString &path, const QString &text, std::chrono::milliseconds age)
    {
        writeFile(path, text.toUtf8());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Set after the text is written, since writing would move the modification time again.
        ASSERT_TRUE(file.setFileTime(time.clock.now().addMSecs(-age.count()), QFileDevice::FileModificationTime));
    }
    static QList<ClientLogEvent> ofArea(const ClientLogQueue &queue, const QString &area)
    {
        QList<ClientLogEvent> found;
        for (const ClientLogEvent &event : queue.events) {
            if (event.area() == area)
                found.append(event);
        }
        return found;
    }
};

// Builds a report of predictable size: 79 characters of heading and 54 per frame for counts below
// 10, so 3 frames give 241 characters and fit in one event.
QString hangReport(int frames)
{
    QString text
        = QStringLiteral("Main thread hang detected\nwhen: 2025-01-31T14-05-09\nthreshold: 2.0s\nframes: %1\n\n")
              .arg(frames);
    for (int i = 0; i < frames; ++i)
        text += QStringLiteral("%1  %2  0x%3  ?\n")
                    .arg(i, 2)
                    .arg("libQt6Core.so.6", -26)
                    .arg(0x7f00 + i, 16, 16, QLatin1Char('0'));
    return text;
}

TEST_F(ClientLogHarvestTest, HangReportsBecomeEventsOnce)
{
    writeFile(hangPath("hang-2025-01-31T14-05-09.txt"), hangReport(3).toUtf8());
    writeFile(hangPath("hang-2025-01-31T15-00-00.txt"), hangReport(2).toUtf8());
    // Lies in the same folder but is not a hang report by its name, so it must neither become an
    // event nor appear in the seen list.
    writeFile(hangPath("microhang-stacks-2025-01-31.txt"), "[2025-01-31T14-05-09] sig  stall=80ms\n");
    ClientLogger logger;
    QCoro::waitFor(logger.harvestHangReports());

    const auto hangs = ofArea(logger.queue(), "hang");
    ASSERT_EQ(hangs.size(), 2);
    EXPECT_EQ(hangs[0].event(), "hang-2025-01-31T14-05-09.txt: " + hangReport(3));
    EXPECT_TRUE(hangs[1].event().startsWith("hang-2025-01-31T15-00-00.txt: "));
    EXPECT_EQ(seen(ClientLogger::hangsSeenFileName),
              (QStringList{"hang-2025-01-31T14-05-09.txt", "hang-2025-01-31T15-00-00.txt"}));
    logger.waitForFileWork();
    EXPECT_EQ(ClientLogQueue::fromJson(readFile(statePath(ClientLogger::queueFileName))), logger.queue());

    // Both names are in the seen file by now, so a second harvest adds nothing.
    QCoro::waitFor(logger.harvestHangReports());
    EXPECT_EQ(logger.queue().events.size(), 2);

    QFile::remove(statePath(ClientLogger::hangsSeenFileName));
    QCoro::waitFor(logger.harvestHangReports());
    EXPECT_EQ(logger.queue().events.size(), 4) << "a lost seen file takes every report again";
}

TEST_F(ClientLogHarvestTest, LongAndUnreadableHangReports)
{
    const QString name = "hang-2025-01-31T14-05-09.txt"; // 28 characters
    ASSERT_EQ(name.size(), 28);
    // 1,170 characters of text bring the event to 1,200, which is too long for one and is split
    // into three numbered parts.
    writeFile(hangPath(name), QString(1200 - 2 - 28, 'x').toUtf8()); // name + ": " + text = 1,200
    // The byte 0xff occurs nowhere in valid UTF-8, so decoding must fail and the event says so
    // instead of carrying garbled text.
    writeFile(hangPath("hang-2025-02-01T00-00-00.txt"), QByteArray("\xff\xfe broken", 9));
    ClientLogger logger;
    QCoro::waitFor(logger.harvestHangReports());

    const auto hangs = ofArea(logger.queue(), "hang");
    ASSERT_EQ(hangs.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hangs[i].event().startsWith(QStringLiteral("%1 [%2/3]: ").arg(name).arg(i + 1))) << i;
    EXPECT_EQ(hangs[3].event(), "hang-2025-02-01T00-00-00.txt: (unreadable)");
}

TEST_F(ClientLogHarvestTest, AReportEndingInACutCharacterIsUnreadable)
{
    // 25 letters and spaces, one more space and the first 3 bytes of a 4-byte character make 29
    // bytes. A decoder that waits for the rest without reporting an error would let this through.
    const QByteArray cut = QByteArray("Main thread hang detected \xf0\x9f\x98", 29);
    writeFile(hangPath("hang-2025-02-01T00-00-00.txt"), cut);
    writeCrash(crashPath("Quillstead-2026-01-15-080000.ips"), test::sampleCrashReport(), 1h);
    QFile crash(crashPath("Quillstead-2026-01-15-080000.ips"));
    ASSERT_TRUE(crash.open(QIODevice::Append));
    // The first two bytes of a three-byte character.
    crash.write("\xe2\x80");
    crash.close();
    ASSERT_TRUE(crash.open(QIODevice::ReadWrite));
    // Appending changed the modification time, so the age of one hour has to be set again.
    ASSERT_TRUE(crash.setFileTime(time.clock.now().addSecs(-3600), QFileDevice::FileModificationTime));
    ClientLogger logger;
    QCoro::waitFor(logger.harvestHangReports());
    QCoro::waitFor(logger.harvestCrashReports());

    EXPECT_EQ(texts(logger.queue()), QStringList{"hang-2025-02-01T00-00-00.txt: (unreadable)"})
        << "a truncated crash report is skipped, not sent without its last character";
    // The skipped crash report is still marked as seen and is not looked at again.
    EXPECT_EQ(seen(ClientLogger::crashesSeenFileName), QStringList{"Quillstead-2026-01-15-080000.ips"});
}

TEST_F(ClientLogHarvestTest, TheRawCrashTextIsCutAtACharacterBoundary)
{
    const QString emoji = QStringLiteral("\U0001F600");
    // The emoji is two UTF-16 units in a QString, at positions 1,000 and 1,001. Cutting after
    // 1,000 units would leave half of it; counting whole characters ends exactly behind it.
    writeCrash(crashPath("Quillstead-2026-01-15-080000.ips"), QString(999, 'a') + emoji + QString(50, 'b'), 1h);
    ClientLogger logger;
    QCoro::waitFor(logger.harvestCrashReports());

    QString raw;
    // Strips the "name [i/n]: " prefix from each part; joined together, the parts must give back
    // the text that was cut up.
    for (const ClientLogEvent &event : ofArea(logger.queue(), "crash"))
        raw += event.event().section(QStringLiteral("]: "), 1);
    EXPECT_EQ(raw, QString(999, 'a') + emoji) << "the first 1,000 characters keep the whole emoji";
}

TEST_F(ClientLogHarvestTest, CrashReportsYoungerThanTwoWeeksFromBothFolders)
{
    writeCrash(crashPath("Quillstead-2026-01-15-080000.ips"), test::sampleCrashReport(), 1h);
    // 15 days old, one past the limit: it gives no event but is listed as seen.
    writeCrash(crashPath("Quillstead-2025-12-31-080000.ips"), test::sampleCrashReport(), std::chrono::hours(24 * 15));
    writeCrash(crashPath("Quillstead-2026-01-14-080000.ips", true), test::sampleCrashReport(), 2h);
    writeCrash(crashPath("Quillstead-2026-01-13-080000.ips"), QString(3000, 'r'), 3h);
    // Another program's report in the same folder, which must be left out of both the events and
    // the seen list.
    writeCrash(crashPath("OtherApp-2026-01-15-080000.ips"), test::sampleCrashReport(), 1h);
    ClientLogger logger;
    QCoro::waitFor(logger.harvestCrashReports());

    QStringList heads;
    // File names hold no colon, so the text before the first one is the name and part number.
    for (const ClientLogEvent &event : ofArea(logger.queue(), "crash"))
        heads.append(event.event().section(':', 0, 0));
    // The report that is not in the ".ips" form goes out as its first 1,000 characters.
    EXPECT_EQ(heads,
              (QStringList{"Quillstead-2026-01-13-080000.ips [1/3]", "Quillstead-2026-01-13-080000.ips [2/3]",
                           "Quillstead-2026-01-13-080000.ips [3/3]", "Quillstead-2026-01-15-080000.ips [1/3]",
                           "Quillstead-2026-01-15-080000.ips [2/3]", "Quillstead-2026-01-15-080000.ips [3/3]",
                           "Quillstead-2026-01-14-080000.ips [1/3]", "Quillstead-2026-01-14-080000.ips [2/3]",
                           "Quillstead-2026-01-14-080000.ips [3/3]"}));
    // The report of 13 January comes first: the main folder is taken in name order, and the
    // Retired folder follows it.
    QString raw;
    for (int i = 0; i < 3; ++i)
        raw += logger.queue().events[i].event().section(QStringLiteral("]: "), 1);
    EXPECT_EQ(raw, QString(1000, 'r'));
    const QString summary = *CrashReportSummary::summarize(test::sampleCrashReport(), 25);
    EXPECT_TRUE(logger.queue().events[3].event().contains(summary.left(100)));
    EXPECT_EQ(seen(ClientLogger::crashesSeenFileName),
              (QStringList{"Quillstead-2025-12-31-080000.ips", "Quillstead-2026-01-13-080000.ips",
                           "Quillstead-2026-01-14-080000.ips", "Quillstead-2026-01-15-080000.ips"}));

    QCoro::waitFor(logger.harvestCrashReports());
    EXPECT_EQ(logger.queue().events.size(), 9);
    QFile::remove(statePath(ClientLogger::crashesSeenFileName));
    QCoro::waitFor(logger.harvestCrashReports());
    // 9 + 9: the three recent reports are taken again, while age alone keeps out the fourth now
    // that the seen list is gone.
    EXPECT_EQ(logger.queue().events.size(), 18) << "the old report stays out";
}

TEST_F(ClientLogHarvestTest, CrashReportAgeLimitIsExact)
{
    constexpr auto twoWeeks = std::chrono::hours(24 * 14);
    writeCrash(crashPath("Quillstead-2026-01-01-080000.ips"), test::sampleCrashReport(), twoWeeks);
    // Half a second past the limit, so an age rounded to whole seconds or days would wrongly let
    // it in.
    writeCrash(crashPath("Quillstead-2026-01-01-070000.ips"), test::sampleCrashReport(), twoWeeks + 500ms);
    ClientLogger logger;
    QCoro::waitFor(logger.harvestCrashReports());

    // A set, because one report can give several events with the same name in front.
    QSet<QString> sources;
    for (const ClientLogEvent &event : ofArea(logger.queue(), "crash"))
        sources.insert(event.event().left(32)); // the file name
    EXPECT_EQ(sources, QSet<QString>{"Quillstead-2026-01-01-080000.ips"})
        << "exactly 14 days old is still taken; half a second more is not";
    EXPECT_EQ(seen(ClientLogger::crashesSeenFileName),
              (QStringList{"Quillstead-2026-01-01-070000.ips", "Quillstead-2026-01-01-080000.ips"}));
}

TEST_F(ClientLogHarvestTest, OwnErrorAndFaultEntriesOnly)
{
    LogStore::installMessageHandler();
    ClientLogger logger;
    time.clock.advance(1s);
    qCCritical(Log::chat, "GET sessions failed: %d", 502);
    qCFault(Log::vad, "model missing");
    // A warning is below the harvested levels. The two entries after it are errors, but of
    // categories that are left out; otherwise the logger's own upload trouble would become new
    // events to upload.
    qCWarning(Log::chat, "slow");
    qCCritical(Log::clientLog, "upload broke");
    qCCritical(Log::usageAnalytics, "capture failed");
    QCoro::waitFor(logger.harvestOSLog());
    time.clock.advance(1s);
    // The second harvest must not take the same entries again, so the count stays at 2.
    QCoro::waitFor(logger.harvestOSLog());
    LogStore::removeMessageHandler();

    ASSERT_EQ(logger.queue().events.size(), 2);
    EXPECT_EQ(logger.queue().events[0].area(), "oslog:chat");
    EXPECT_EQ(logger.queue().events[0].event(), "GET sessions failed: 502");
    // The clock has moved one second since the entries were logged, so this is the time of logging
    // and not the present time.
    EXPECT_EQ(logger.queue().events[0].ts(), ClientLogEvent::isoTimestamp(time.clock.now().addSecs(-1)));
    EXPECT_EQ(logger.queue().events[1].area(), "oslog:vad");
    EXPECT_FALSE(logger.queue().events[0].context);
}

} // namespace
} // namespace quillstead
