/*
 * Drives the integrations sheet controller against an HTTP dev backend and a manual clock, so
 * minutes of polling pass without real waiting. A test usually builds the sheet with make(),
 * finishes the first reads with load(), starts an attempt, ends poll sleeps with step() and plays
 * the browser on the address captured in opened. Outcomes are read from the controller's states,
 * the backend's request log, the recorded analytics and a recording directory. Polls may outlive
 * the controller, so teardown destroys it first and then advances the clock until no detached task
 * is left.
 */
#include "app/Main/Integrations/IntegrationsSheetController.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/ConnectionRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <httplib.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using Provider = IntegrationsClient::Provider;
using Kind = IntegrationRowState::Kind;

// Keeps calls in order and does no syncing, so tests can compare whole lists and also notice a
// call that should not have been made.
struct RecordingDirectory final : IntegrationDirectory
{
    std::vector<std::pair<QString, IntegrationsSheetRules::DirectoryTarget>> kicks;
    QStringList deleted;
    void kickLive(const QString &provider, const IntegrationsSheetRules::DirectoryTarget &target) override
    {
        kicks.emplace_back(provider, target);
    }
    void deleteContacts(const QString &accountKey) override { deleted.append(accountKey); }
};

// Account in the JSON form the dev backend is seeded with. Seed before load(), or the first read
// will not list it.
QJsonObject account(const QString &key, bool primary)
{
    return {{QStringLiteral("account_key"), key},
            {QStringLiteral("email"), key + QStringLiteral("@example.com")},
            {QStringLiteral("primary"), primary}};
}

class IntegrationsSheetControllerTest : public ::testing::Test
{
protected:
    IntegrationsSheetControllerTest()
    {
        // The backend starts before the config is built because the config carries its base
        // address. That is also why config is an optional filled in here and not a plain member.
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()}});
    }
    void TearDown() override
    {
        // The order matters: destroying the sheet ends what it owns, and drain() then runs the
        // detached polls out. A task still counted afterwards would run on into the next test.
        made.reset();
        drain();
        EXPECT_EQ(detachedTasksRunning(), 0);
    }
    // Runs what outlives a sheet (catalogue polls) to its end on the manual clock.
    void drain()
    {
        // The predicate does the work: on each pass it ends a pending sleep, which lets the poll
        // read again and either sleep once more or finish. Ten seconds covers both the 2 s and the
        // 10 s sleeps used by the polls.
        test::processEventsUntil([&] {
            if (clock.pendingSleeps() > 0)
                clock.advance(10s);
            return detachedTasksRunning() == 0;
        });
    }

    // The returned reference lives only until made is reset or assigned again. On a repeated call
    // the new controller is constructed before the old one is destroyed, so reset first if the two
    // must not overlap.
    IntegrationsSheetController &make(std::optional<IntegrationsSheetRequest> request = std::nullopt)
    {
        IntegrationsSheetController::Dependencies deps;
        deps.client = &client;
        deps.catalog = &catalog;
        deps.clock = &clock;
        // Records the address where the app would open a browser. Its size therefore counts the
        // attempts that got as far as a sign-in page.
        deps.open = [this](const QUrl &address) { opened.append(address); };
        deps.directory = directory;
        made = std::make_unique<IntegrationsSheetController>(std::move(request), std::move(deps));
        return *made;
    }
    // The first appearance's load, to its end (the four built-in reads come last).
    void load()
    {
        made->appear();
        ASSERT_TRUE(test::processEventsUntil([&] {
            // A failed read counts as loaded too, since error is not unknown. Catalogue groups are
            // not covered, so tests that need one wait for it themselves.
            for (const Provider provider : IntegrationsClient::allCases()) {
                if (made->state(provider).kind == Kind::unknown)
                    return false;
            }
            return true;
        }));
        // A predicate that is never true just runs events for a short fixed time, letting work
        // queued behind the last read settle. The same idiom below gives unwanted activity a
        // chance to show up.
        test::processEventsUntil([] { return false; }, 20);
    }
    // What the browser does with the sign-in page.
    void signInInBrowser(const QUrl &address)
    {
        // This GET blocks the calling thread until the backend answers. The path and query are
        // sent fully encoded so that they arrive just as the controller built them.
        httplib::Client browser(address.host().toStdString(), address.port());
        const auto answer = browser.Get(address.path(QUrl::FullyEncoded).toStdString() + "?"
                                        + address.query(QUrl::FullyEncoded).toStdString());
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
    }
    // Counts from the start of the test, with the reads of load() included. Compare against an
    // earlier count when only later reads matter.
    int reads(const std::string &path) const
    {
        int n = 0;
        for (const devbackend::SeenRequest &seen : backend.requests())
            n += seen.path == path ? 1 : 0;
        return n;
    }
    // Lets the poll reach its next sleep, then ends that sleep.
    void step(std::chrono::milliseconds by, int line = __builtin_LINE())
    {
        // Waiting first matters: otherwise the clock could move before the poll has asked for its
        // sleep. The default argument is evaluated at the call site, so a failure names the
        // calling line and not this helper.
        ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > 0; })) << "step at line " << line;
        clock.advance(by);
    }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    test::ScopedRecordingAnalytics analytics;
    devbackend::DevBackend backend;
    std::optional<test::ScopedAppConfig> config;
    test::ManualClock clock;
    IntegrationsClient client;
    // Its fetch lambda uses client, which is why client is declared above it.
    IntegrationsCatalogStore catalog{Defaults::shared(), [this] { return client.fetchCatalogData(); }};
    // Shared with the controller, so the recorded calls stay readable after the sheet is gone.
    std::shared_ptr<RecordingDirectory> directory = std::make_shared<RecordingDirectory>();
    QList<QUrl> opened;
    // Declared last so that it is destroyed before the client, catalogue and clock it points to.
    std::unique_ptr<IntegrationsSheetController> made;
};

TEST_F(IntegrationsSheetControllerTest, APlainRequestLoadsEveryGroupOnceAndConnectsNothing)
{
    IntegrationsSheetController &sheet = make();
    load();
    // load() waits for the built-in groups only, so the catalogue group needs a wait of its own.
    ASSERT_TRUE(
        test::processEventsUntil([&] { return sheet.catalogueState(QStringLiteral("notion")).kind != Kind::unknown; }));
    EXPECT_EQ(sheet.state(Provider::google).kind, Kind::loaded);
    EXPECT_EQ(sheet.state(Provider::google).accounts.size(), 2);
    EXPECT_EQ(sheet.state(Provider::google).primaryKey, QStringLiteral("google-1"));
    EXPECT_EQ(sheet.catalogueState(QStringLiteral("notion")), IntegrationRowState::disconnected());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(analytics.sink->events().isEmpty());

    // Counts requests and not states, because a repeated load would yield equal states and go
    // unnoticed.
    const auto seen = backend.requests().size();
    sheet.appear();
    test::processEventsUntil([] { return false; }, 30);
    EXPECT_EQ(backend.requests().size(), seen); // a second appearance loads nothing
}

TEST_F(IntegrationsSheetControllerTest, AnAutomaticConnectWaitsForTheAttemptsAccountAndSyncsItsDirectory)
{
    // Emptied before the sheet loads: an automatic connect does not start for a provider that
    // already has accounts.
    devbackend::setConnectionAccounts(backend, QStringLiteral("google"), {});
    IntegrationsSheetController &sheet
        = make(IntegrationsSheetRequest{QUuid::createUuid(), QStringLiteral("google"), true});
    load();
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet.isConnecting(Provider::google); }));
    ASSERT_EQ(opened.size(), 1);
    const auto started = analytics.sink->named(QStringLiteral("integration_connection_started"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].properties.value(QStringLiteral("provider")), QStringLiteral("google"));
    EXPECT_EQ(started[0].properties.value(QStringLiteral("is_additional_account")), false);
    // The id sent with the address must come back on the finished account. It ties the account to
    // this attempt, as checked below.
    const QString connectId = QUrlQuery(opened[0]).queryItemValue(QStringLiteral("connect_id"));
    EXPECT_FALSE(connectId.isEmpty());

    // The browser has not finished: the group keeps waiting.
    step(2s);
    // Reaching three reads shows that the status was asked again after the load, so the group is
    // still waiting because of the answer and not because no poll has run yet.
    ASSERT_TRUE(test::processEventsUntil([&] { return reads("/integrations/google/status") >= 3; }));
    EXPECT_TRUE(sheet.isConnecting(Provider::google));
    EXPECT_EQ(sheet.state(Provider::google), IntegrationRowState::disconnected());

    // The sign-in comes before the step, so the read that follows the sleep already finds the new
    // account.
    signInInBrowser(opened[0]);
    step(2s);
    ASSERT_TRUE(test::processEventsUntil([&] { return !sheet.isConnecting(Provider::google); }));
    ASSERT_EQ(sheet.state(Provider::google).kind, Kind::loaded);
    EXPECT_EQ(sheet.state(Provider::google).accounts[0].connectId, connectId);
    ASSERT_EQ(directory->kicks.size(), 1u);
    EXPECT_EQ(directory->kicks[0].first, QStringLiteral("google"));
    // The first account is the primary one: it syncs into the provider's own storage.
    EXPECT_EQ(directory->kicks[0].second, (IntegrationsSheetRules::DirectoryTarget{QStringLiteral("google-1"), {}}));

    sheet.appear();
    test::processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(opened.size(), 1); // never a second automatic attempt
}

// An automatic connect needs a request for it, a known provider and no accounts on record. A
// status that failed to load does not hold it back: the 500 row still opens one page.
TEST_F(IntegrationsSheetControllerTest, OnlyAProviderThatNeedsItIsConnectedAutomatically)
{
    const struct
    {
        const char *name;
        const char *provider;
        bool autoConnect;
        std::optional<devbackend::ScriptedAnswer> statusAnswer;
        bool connects;
    } rows[] = {
        {"already connected", "slack", true, std::nullopt, false},
        {"its status could not be read", "slack", true, devbackend::ScriptedAnswer{500, "oops"}, true},
        {"no automatic connect asked", "notion", false, std::nullopt, false},
        {"a catalogue provider without accounts", "notion", true, std::nullopt, true},
        {"a provider the catalogue does not list", "unlisted", true, std::nullopt, false},
    };
    for (const auto &row : rows) {
        // The list belongs to the fixture, so without this an address from one row would count in
        // the next.
        opened.clear();
        // Scripted before the sheet exists, because its first status read is the one that must
        // fail.
        if (row.statusAnswer)
            devbackend::scriptIntegrationAnswers(
                backend, "GET", std::string("/integrations/") + row.provider + "/status", {*row.statusAnswer});
        IntegrationsSheetController &sheet
            = make(IntegrationsSheetRequest{QUuid::createUuid(), QLatin1String(row.provider), row.autoConnect});
        load();
        // Rows that connect leave this wait early. The others run it to the limit, which gives a
        // wrong attempt time to appear.
        test::processEventsUntil([&] { return !opened.isEmpty(); }, 200);
        EXPECT_EQ(opened.size(), row.connects ? 1 : 0) << row.name;
        EXPECT_EQ(sheet.autoConnectStarted(), row.connects) << row.name;
        // A poll started by this row may outlive its sheet, so it is run out before the next row
        // starts.
        made.reset();
        drain();
    }
}

TEST_F(IntegrationsSheetControllerTest, AnAttemptThatTimesOutKeepsWatchingSlowlyAndStillFinishes)
{
    IntegrationsSheetController &sheet = make();
    load();
    sheet.connect(Provider::slack, true);
    ASSERT_TRUE(sheet.isConnecting(Provider::slack));
    ASSERT_EQ(opened.size(), 1);
    // Sixty sleeps of 2 s make 120 s on the manual clock, after which the attempt is reported as
    // timed out.
    for (int i = 0; i < 60; ++i)
        step(2s);
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet.state(Provider::slack).kind == Kind::error; }));
    EXPECT_EQ(sheet.state(Provider::slack).message, IntegrationsSheetRules::timeoutText);
    EXPECT_FALSE(sheet.isConnecting(Provider::slack));
    // The error may show before the slow watch has asked for its first sleep, so this is waited
    // for. By then the waiting mark is already gone although polling goes on.
    EXPECT_TRUE(test::processEventsUntil([&] { return clock.requestedSleeps().back() == 10s; }));

    // The sign-in finishes late: the slow watch finds the added account.
    signInInBrowser(opened[0]);
    // The step has to match the new 10 s sleep; 2 s would leave it pending.
    step(10s);
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet.state(Provider::slack).kind == Kind::loaded; }));
    EXPECT_EQ(sheet.state(Provider::slack).accounts.size(), 2);
    ASSERT_EQ(directory->kicks.size(), 1u);
    // An added account syncs into storage of its own.
    EXPECT_EQ(directory->kicks[0].second,
              (IntegrationsSheetRules::DirectoryTarget{QStringLiteral("slack-2"), QStringLiteral("slack-2")}));
}

TEST_F(IntegrationsSheetControllerTest, CancellingOrClosingEndsTheWaitAndLeavesTheGroupAsItWas)
{
    IntegrationsSheetController &sheet = make();
    load();
    const IntegrationRowState before = sheet.state(Provider::microsoft);
    sheet.connect(Provider::microsoft, true);
    // One finished sleep makes sure the cancel hits an attempt that is really polling.
    step(2s);
    sheet.cancelConnect(Provider::microsoft);
    EXPECT_FALSE(sheet.isConnecting(Provider::microsoft));
    // Checked apart from isConnecting(), because a poll can run on without the waiting mark, as it
    // does after a timeout.
    EXPECT_FALSE(sheet.isPolling(Provider::microsoft));
    test::processEventsUntil([] { return false; }, 30);
    // Taken after a short settling time so that a read already under way is in the baseline.
    // Advancing 10 s afterwards would wake a surviving poll of either pace and raise the count.
    const int readsAfterCancel = reads("/integrations/microsoft/status");
    clock.advance(10s);
    test::processEventsUntil([] { return false; }, 30);
    EXPECT_EQ(reads("/integrations/microsoft/status"), readsAfterCancel);
    EXPECT_EQ(sheet.state(Provider::microsoft), before);

    // A second attempt replaces the first; the replaced one leaves the waiting mark alone.
    sheet.connect(Provider::linear, true);
    // The replaced attempt winds down in the event loop, so the mark is checked only after events
    // have run. If its ending cleared the mark, the second attempt would look idle.
    sheet.connect(Provider::linear, true);
    test::processEventsUntil([] { return false; }, 30);
    EXPECT_TRUE(sheet.isConnecting(Provider::linear));

    made.reset(); // the sheet closes during the wait
    drain();
    EXPECT_EQ(detachedTasksRunning(), 0);
}

// The rows build on each other and must stay in order: deleted and events are running totals. The
// refusal leaves both at nothing, removing google-2 gives one of each, and the call without a key
// adds an event but no contact deletion.
TEST_F(IntegrationsSheetControllerTest, ContactsLeaveOnlyWithAnAccountTheBackendLetGo)
{
    IntegrationsSheetController &sheet = make();
    load();
    const struct
    {
        const char *name;
        std::optional<devbackend::ScriptedAnswer> refusal;
        std::optional<QString> key;
        QStringList deleted;
        int events;
    } rows[] = {
        {"refused", devbackend::ScriptedAnswer{500, "oops"}, QStringLiteral("google-2"), {}, 0},
        {"one of two", std::nullopt, QStringLiteral("google-2"), {QStringLiteral("google-2")}, 1},
        {"the last one", std::nullopt, std::nullopt, {QStringLiteral("google-2")}, 2},
    };
    for (const auto &row : rows) {
        if (row.refusal)
            devbackend::scriptConnectionAnswers(backend, "DELETE /integrations/google/disconnect", {*row.refusal});
        const int before = reads("/integrations/google/status");
        sheet.disconnect(Provider::google, row.key);
        // A status read follows refused and accepted disconnects alike, so it marks the end of the
        // request for every row.
        ASSERT_TRUE(test::processEventsUntil([&] { return reads("/integrations/google/status") > before; }))
            << row.name;
        test::processEventsUntil([] { return false; }, 30);
        EXPECT_EQ(directory->deleted, row.deleted) << row.name;
        EXPECT_EQ(analytics.sink->named(QStringLiteral("integration_disconnected")).size(), row.events) << row.name;
    }
    EXPECT_EQ(sheet.state(Provider::google), IntegrationRowState::disconnected());

    sheet.makePrimary(Provider::slack, QStringLiteral("slack-1"));
    // The recorded event is the only sign awaited here that the change of primary account went
    // through.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return analytics.sink->named(QStringLiteral("integration_primary_account_changed")).size() == 1; }));
}

TEST_F(IntegrationsSheetControllerTest, ACatalogueAttemptWaitsForAnAccountItDidNotStartWith)
{
    const IntegrationsCatalog::Entry attio{
        QStringLiteral("attio"), QStringLiteral("Attio"), {}, true, false, QStringLiteral("#1F2937"), false};
    // The attempt must start with a known account, so that a read listing just attio-1 cannot pass
    // for success.
    devbackend::setConnectionAccounts(backend, QStringLiteral("attio"), {account(QStringLiteral("attio-1"), true)});
    IntegrationsSheetController &sheet = make();
    load();
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet.catalogueState(QStringLiteral("attio")).hasAccounts(); }));

    sheet.connectCatalogue(attio, true);
    EXPECT_TRUE(sheet.isCatalogueConnecting(QStringLiteral("attio")));
    // A catalogue address carries no connect_id, so a finished attempt shows only by an account
    // that was not there at its start.
    EXPECT_FALSE(QUrlQuery(opened[0]).hasQueryItem(QStringLiteral("connect_id")));
    step(2s);
    step(2s); // two reads that list only the account it already had
    // Once the poll sleeps again, both earlier reads have been handled. Checking sooner could pass
    // merely because an answer was still on its way.
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > 0; }));
    EXPECT_TRUE(sheet.isCatalogueConnecting(QStringLiteral("attio")));
    EXPECT_EQ(sheet.catalogueState(QStringLiteral("attio")).accounts.size(), 1);
    signInInBrowser(opened[0]);
    step(2s);
    ASSERT_TRUE(test::processEventsUntil([&] { return !sheet.isCatalogueConnecting(QStringLiteral("attio")); }));
    EXPECT_EQ(sheet.catalogueState(QStringLiteral("attio")).accounts.size(), 2);

    // An attempt the user abandons ends after 60 reads.
    const IntegrationsCatalog::Entry notion{
        QStringLiteral("notion"), QStringLiteral("Notion"), {}, false, false, QStringLiteral("#000000"), false};
    // load() may already have read this path, so the test compares the difference: sixty sleeps,
    // one read after each, sixty reads.
    const int before = reads("/integrations/notion/status");
    sheet.connectCatalogue(notion, false);
    for (int i = 0; i < 60; ++i)
        step(2s);
    ASSERT_TRUE(test::processEventsUntil([&] { return !sheet.isCatalogueConnecting(QStringLiteral("notion")); }));
    EXPECT_EQ(reads("/integrations/notion/status") - before, 60);

    devbackend::scriptConnectionAnswers(backend, "DELETE /integrations/attio/disconnect", {{500, "oops"}});
    sheet.disconnectCatalogue(attio, QStringLiteral("attio-1"));
    ASSERT_TRUE(
        test::processEventsUntil([&] { return sheet.catalogueState(QStringLiteral("attio")).kind == Kind::error; }));
    EXPECT_EQ(sheet.catalogueState(QStringLiteral("attio")).message, IntegrationsSheetRules::disconnectFailedText);
    devbackend::scriptConnectionAnswers(backend, "POST /integrations/attio/primary", {{409, "{}"}});
    sheet.makePrimaryCatalogue(attio, QStringLiteral("attio-2"));
    ASSERT_TRUE(test::processEventsUntil([&] {
        // Waits for the message and not the kind, since the failed disconnect above has already
        // put the group into the error state.
        return sheet.catalogueState(QStringLiteral("attio")).message == IntegrationsSheetRules::primaryFailedText;
    }));
    EXPECT_TRUE(directory->deleted.isEmpty()); // a catalogue disconnect removes no contacts
}

TEST_F(IntegrationsSheetControllerTest, AnAddressThatCannotBeBuiltShowsInTheGroupAndOpensNothing)
{
    IntegrationsSheetController &sheet = make();
    load();
    // Removed only after load(), so the group has been read normally and the error below comes
    // from connect() itself.
    tokens.provider.idToken.reset();
    sheet.connect(Provider::slack, false);
    // No events run in between: connect() must set the error before it returns. The waiting mark,
    // the opened page and the started event all depend on an address having been built.
    EXPECT_EQ(sheet.state(Provider::slack).kind, Kind::error);
    EXPECT_FALSE(sheet.state(Provider::slack).message.isEmpty());
    EXPECT_FALSE(sheet.isConnecting(Provider::slack));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("integration_connection_started")).isEmpty());
}

} // namespace
} // namespace quillstead
