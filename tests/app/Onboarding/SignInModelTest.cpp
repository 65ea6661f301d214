/*
 * Drives the sign-in screen's model against a local development backend, from the click to the
 * moves it asks of the onboarding flow. A click makes AuthCore open a page, which the fixture
 * merely records; followBrowser fetches that page and hands its redirect back, and the model then
 * reports to the recording flow. The fixture's models share that flow, so tests that run several
 * sign-ins have to clear or replace its record. Work is asynchronous and the environment's clock
 * is moved by hand, so tests process events before they look at results.
 */
#include "app/Onboarding/SignInModel.h"
#include "app/Onboarding/OnboardingTestimonials.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Account/HomeRealm.h"
#include "core/Services/Account/SSOAuthError.h"
#include "core/Services/Instance/InstanceClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingOnboardingFlow.h"
#include "tests/support/SignInFixtures.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Step = OnboardingScreenFlow::Step;

namespace {

// The sign-in screen against the stand-in: the browser is played by following the page the sign-in
// service opens, as the development opener does, and handing its redirect back.
class SignInModelTest : public ::testing::Test
{
protected:
    // Members are initialised before this body runs, so the backend has been started by the time
    // its address is read. The pool's domain and the web base both point at it, which lets one
    // server answer /launch and /oauth2/authorize alike.
    SignInModelTest()
    {
        AuthConfiguration configuration;
        configuration.cognitoDomain = backend.baseUrl();
        configuration.clientId = QStringLiteral("quillstead-dev");
        configuration.webBaseURL = backend.baseUrl();
        auth = std::make_unique<AuthCore>(configuration);
        // Returning true reports the page as opened, so no link notice is raised while the test
        // holds the address back.
        auth->setOpenExternalURL([this](const QUrl &url) {
            opened << url;
            return true;
        });
        // The default target after a sign-in, and the reason so many expectations end in
        // "jump:aboutYou".
        flow.upcoming = Step::aboutYou;
    }
    // The order matters: models go first because they were given auth and flow by reference, then
    // running tasks finish while the service still exists. The account scope and the notice are
    // static state that would otherwise leak into the next test.
    ~SignInModelTest() override
    {
        models.clear();
        settleDetachedTasks();
        auth.reset();
        AccountScope::clear();
        SignInNotice::setMessage(std::nullopt);
    }

    // Models are held through unique_ptr, so a returned reference stays valid when later calls
    // grow the vector. It ends with models.clear(). Passing a service replaces the fixture's own,
    // and that service must then outlive the model.
    SignInModel &make(bool altHeld = false, AuthCore *with = nullptr)
    {
        SignInModel::Services services;
        services.altHeld = [altHeld] { return altHeld; };
        // Reads the fixture's member at the time of the call, while altHeld above is fixed when
        // the model is made.
        services.photosLoaded = [this] { return photosLoaded; };
        services.realm = &realms;
        models.push_back(std::make_unique<SignInModel>(flow, with ? *with : *auth, instance, services));
        return *models.back();
    }

    // Follows the last page opened, as the browser would, and hands the redirect to the sign-in service.
    void followBrowser()
    {
        ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
        // Taking the page out, not just reading it, lets a later wait for a non-empty list see a
        // new page instead of this one.
        const QUrl page = opened.takeLast();
        httplib::Client browser("127.0.0.1", backend.port());
        // The client already knows host and port, so just path and query are sent. It does not
        // follow redirects by default, which keeps the 302 and its Location header readable below.
        const auto answer = browser.Get(page.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 302);
        auth->handleCallback(QUrl(QString::fromStdString(answer->get_header_value("Location"))));
    }
    // Being idle is not enough: a model can be re-armed while its attempt still runs. A recorded
    // move shows that the sign-in led somewhere, provided that the record was empty before.
    bool settled(const SignInModel &model)
    {
        return processEventsUntil([&] { return !model.gate().isBusy && !flow.moves.isEmpty(); });
    }

    SignInEnvironment env{QStringLiteral("quillstead-dev")};
    devbackend::DevBackend backend;
    // A member rather than a constructor statement, because members are built in order of
    // declaration: the server has to be started before instance and realms below ask for its
    // address.
    bool started = backend.start();
    std::unique_ptr<AuthCore> auth;
    InstanceClient instance{backend.baseUrl()};
    HomeRealmClient realms{backend.baseUrl(), [this] { return env.clock.clock.now(); }};
    RecordingOnboardingFlow flow;
    QList<QUrl> opened;
    bool photosLoaded = true;
    std::vector<std::unique_ptr<SignInModel>> models;
};

TEST_F(SignInModelTest, ThePrimaryButtonSignsInThroughTheWebAndMovesOn)
{
    SignInModel &model = make();
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Continue with Google"));
    model.signInDirect();
    // The title changes within the click itself, before any event is processed, so the person sees
    // at once that something happens.
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Opening browser…"));
    ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.last().path(), QStringLiteral("/launch"));
    followBrowser();
    // Three is the length of the list compared below; the moves arrive after the redirect has been
    // handled, not together with it.
    ASSERT_TRUE(processEventsUntil([&] { return flow.moves.size() == 3; }));
    EXPECT_TRUE(auth->isSignedIn());
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Continue with Google"));
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_EQ(flow.moves,
              (QStringList{QStringLiteral("resumeAfterSignIn"), QStringLiteral("noteCapacity:none"),
                           QStringLiteral("jump:aboutYou")}));
}

TEST_F(SignInModelTest, AltAtTheClickUsesTheIdentityPoolsOwnPage)
{
    SignInModel &model = make(true);
    model.signInDirect();
    ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.last().path(), QStringLiteral("/oauth2/authorize"));
    // The work-email route opens the same path but names a provider, so the missing parameter is
    // what tells the two apart.
    EXPECT_FALSE(QUrlQuery(opened.last()).hasQueryItem(QStringLiteral("identity_provider")));
    followBrowser();
    ASSERT_TRUE(settled(model));
    EXPECT_TRUE(auth->isSignedIn());
}

TEST_F(SignInModelTest, OnlyTheNewestAttemptCounts)
{
    SignInModel &model = make();
    model.signInDirect();
    ASSERT_TRUE(processEventsUntil([&] { return opened.size() == 1; }));
    model.signInDirect(); // supersedes the first web sign-in, which then fails
    // The second click takes token 2 while the gate stays busy; a result that carries token 1 is
    // now out of date.
    EXPECT_EQ(model.gate(), (SignInAttemptGate{2, true}));
    ASSERT_TRUE(processEventsUntil([&] { return opened.size() == 2; }));
    // Gives the first attempt's failure time to arrive. It must neither show an error nor free the
    // button, since both now belong to the second attempt.
    settleDetachedTasks(200);
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_TRUE(model.gate().isBusy);
    // Two pages are recorded and the last one is taken, so this completes the second attempt.
    followBrowser();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(flow.moves.count(QStringLiteral("resumeAfterSignIn")), 1);
    EXPECT_EQ(model.error(), std::nullopt);
}

// A build without backend settings (an own build installed as the README says): the screen says in
// words that sign-in is not set up and where to set it, never a bare error code.
TEST_F(SignInModelTest, AFailedAttemptShowsItsErrorAndOffersSupport)
{
    struct Row
    {
        const char *name;
        QString webBaseURL;
    };
    const Row rows[] = {
        {"no web base", QString()},
        {"the build's placeholder", QStringLiteral("REPLACE_WEB_BASE_URL")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from the working settings so that the web base is the one difference between this
        // service and the fixture's.
        AuthConfiguration unconfigured = auth->configuration();
        unconfigured.webBaseURL = row.webBaseURL;
        AuthCore noWeb(unconfigured);
        SignInModel &model = make(false, &noWeb);
        model.signInDirect();
        ASSERT_TRUE(processEventsUntil([&] { return model.error().has_value(); }));
        const QString error = *model.error();
        // The wording is checked in pieces: the plain sentence first, then the setting's name and
        // the file to put it in. The raw "Auth error" form must not show through.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Sign-in is not set up in this build."))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QStringLiteral("WEB_BASE_URL"))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QStringLiteral("Quillstead/config.ini"))) << qPrintable(error);
        EXPECT_FALSE(error.contains(QStringLiteral("Auth error"))) << qPrintable(error);
        EXPECT_FALSE(model.gate().isBusy);
        EXPECT_TRUE(flow.moves.isEmpty());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(model.supportMailURL(std::nullopt)) << "no mailbox, no mail";
        const std::optional<QUrl> mail = model.supportMailURL(QStringLiteral("support@example.com"));
        ASSERT_TRUE(mail);
        // The body is percent-encoded inside the link, so it is decoded before the comparison. It
        // must quote the very error on screen, so that support reads what the person saw.
        EXPECT_TRUE(QUrlQuery(*mail)
                        .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                        .startsWith(QStringLiteral("Step: Sign in\nError: ") + error));

        // The next attempt starts afresh: it fails the same way and shows the line once more, not stuck busy.
        model.signInDirect();
        ASSERT_TRUE(processEventsUntil([&] { return model.error().has_value() && !model.gate().isBusy; }));
        EXPECT_EQ(model.error(), error);
        // The service above is local to this pass of the loop, so the model using it has to go
        // before the pass ends.
        models.clear();
    }
}

// No browser showed the sign-in page: the screen says why and offers the link, the button is free
// again, and the attempt still signs in when the link is opened by hand.
TEST_F(SignInModelTest, APageNoBrowserShowedIsOfferedAsALink)
{
    struct Row
    {
        const char *name;
        bool altHeld;
        std::optional<SignInPageFailure> reported; // none: the opener hook itself refuses
        QString text;
    };
    const Row rows[] = {
        {"the opener failed", false, SignInPageFailure::openerFailed,
         QStringLiteral("No browser opened the sign-in page. Open this link in your browser to sign in:")},
        {"no opener", false, SignInPageFailure::openerMissing,
         QStringLiteral("This computer has no program to open web pages with (xdg-open). Open this link in a "
                        "browser to sign in:")},
        {"the opener is silent, on the identity pool's page", true, SignInPageFailure::openerSilent,
         QStringLiteral("Your browser hasn't opened yet. If it doesn't, open this link in your browser to sign in:")},
        {"the opener hook refuses", false, std::nullopt,
         QStringLiteral("No browser opened the sign-in page. Open this link in your browser to sign in:")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own service because the opener's answer depends on the row; the
        // fixture's service always accepts the page.
        AuthCore service(auth->configuration());
        QList<QUrl> pages;
        service.setOpenExternalURL([&](const QUrl &url) {
            pages << url;
            // Rows with a reported failure accept the page here and report the problem afterwards.
            // The last row has none, so returning false must raise the notice by itself.
            return row.reported.has_value();
        });
        SignInModel &model = make(row.altHeld, &service);
        model.signInDirect();
        // Checked without processing events: the page is handed to the opener during the click.
        ASSERT_EQ(pages.size(), 1);
        if (row.reported)
            service.reportSignInPageNotOpened(pages.constFirst(), *row.reported);
        ASSERT_TRUE(model.linkNotice());
        EXPECT_EQ(model.linkNotice()->text, row.text);
        EXPECT_EQ(model.linkNotice()->link, pages.constFirst());
        // The button is back to its idle title although the attempt is still waiting, so the
        // person can follow the link or click again.
        EXPECT_EQ(model.primaryTitle(), QStringLiteral("Continue with Google"));
        EXPECT_EQ(model.error(), std::nullopt);

        // The person opens the link by hand.
        httplib::Client browser("127.0.0.1", backend.port());
        const auto answer
            = browser.Get(pages.constFirst().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        ASSERT_TRUE(answer);
        service.handleCallback(QUrl(QString::fromStdString(answer->get_header_value("Location"))));
        ASSERT_TRUE(processEventsUntil([&] { return service.isSignedIn(); }));
        // Once the sign-in succeeds the link has no more use and must leave the screen.
        EXPECT_TRUE(processEventsUntil([&] { return !model.linkNotice(); }));
        // Puts things back for the next row: the model goes before its local service, the account
        // is signed out, remaining tasks end while the service still exists, and the moves are
        // emptied because the flow is shared.
        models.clear();
        service.signOut();
        settleDetachedTasks();
        flow.moves.clear();
    }
}

// Only a page whose attempt still waits is offered: a superseded one's link would lead nowhere.
TEST_F(SignInModelTest, ALateReportOfAnEarlierPageIsDropped)
{
    SignInModel &model = make();
    model.signInDirect();
    ASSERT_EQ(opened.size(), 1);
    model.signInDirect();
    ASSERT_EQ(opened.size(), 2);
    // The first page lost its attempt to the second click, so this report must change nothing: no
    // link appears and the gate stays busy for the second one.
    auth->reportSignInPageNotOpened(opened.constFirst(), SignInPageFailure::openerFailed);
    EXPECT_FALSE(model.linkNotice());
    EXPECT_TRUE(model.gate().isBusy);
    // The same kind of report for the newest page is accepted, which shows that the first was
    // dropped for its page and not for its reason.
    auth->reportSignInPageNotOpened(opened.constLast(), SignInPageFailure::openerFailed);
    ASSERT_TRUE(model.linkNotice());
    EXPECT_EQ(model.linkNotice()->link, opened.constLast());
}

TEST_F(SignInModelTest, WorkEmailsGoThroughTheRealmLookup)
{
    SignInModel &model = make();
    // The button needs a name before the at sign, a dot in the domain and no space. "ada@example"
    // fails on the dot, "@example.com" on the missing name.
    const struct
    {
        const char *email;
        bool enabled;
    } rows[] = {{"", false},
                {"ada@example", false},
                {"@example.com", false},
                {"ada @example.com", false},
                {"ada@example.com", true}};
    for (const auto &row : rows) {
        model.setWorkEmail(QString::fromUtf8(row.email));
        EXPECT_EQ(model.continueEnabled(), row.enabled) << row.email;
    }
    model.setWorkEmail(QStringLiteral("ada@example"));
    model.signInEmailFirst(); // implausible: nothing is sent
    settleDetachedTasks(200);
    EXPECT_TRUE(opened.isEmpty());

    model.setWorkEmail(QStringLiteral("ada@sso.example"));
    model.signInEmailFirst();
    EXPECT_FALSE(model.gate().isBusy); // the attempt begins when the lookup answers
    ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
    // The address is still plausible, so it is the running attempt that now disables the button.
    EXPECT_FALSE(model.continueEnabled());
    EXPECT_EQ(opened.last().path(), QStringLiteral("/oauth2/authorize"));
    // The provider comes from the lookup's answer for this domain; the address typed by the person
    // does not contain it.
    EXPECT_EQ(QUrlQuery(opened.last()).queryItemValue(QStringLiteral("identity_provider")),
              QStringLiteral("ExampleSSO"));
    followBrowser();
    ASSERT_TRUE(settled(model));

    // Any other realm takes the primary button's way.
    SignInModel &standard = make();
    standard.setWorkEmail(QStringLiteral("ada@example.com"));
    standard.signInEmailFirst();
    // followBrowser took the earlier page out of the list, so a page found here was opened by the
    // second model.
    ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.last().path(), QStringLiteral("/launch"));
}

TEST_F(SignInModelTest, WhereASuccessfulSignInLeads)
{
    // A position no other row uses, to prove that the unreadable state leaves the old snapshot in
    // place and does not swap in a blank one.
    CapacitySnapshot held;
    held.position = 9;
    const struct
    {
        const char *name;
        bool alreadyOnboarded;
        std::string instanceStatus;
        // Followed when the account is not queued and its state could be read. The waitlisted and
        // "!503" rows also ask for gesture, yet land on aboutYou, the upcoming step.
        std::optional<Step> resume;
        bool dictationOnly;
        std::optional<Step> upcoming;
        std::optional<CapacitySnapshot> heldBefore;
        QStringList moves;
        bool verbatim;
    } rows[] = {
        {"onboarded here before",
         true,
         "running",
         Step::gesture,
         false,
         Step::aboutYou,
         {},
         {QStringLiteral("resumeAfterSignIn")},
         false},
        {"resumes where it left off",
         false,
         "running",
         Step::gesture,
         false,
         Step::aboutYou,
         {},
         {QStringLiteral("resumeAfterSignIn"), QStringLiteral("noteCapacity:none"), QStringLiteral("jump:gesture")},
         false},
        {"a dictation-only account resumes as one",
         false,
         "running",
         Step::connections,
         true,
         Step::aboutYou,
         {},
         {QStringLiteral("resumeAfterSignIn"), QStringLiteral("noteCapacity:none"), QStringLiteral("jump:connections")},
         true},
        {"a queued account takes the next step",
         false,
         "waitlisted",
         Step::gesture,
         false,
         Step::aboutYou,
         {},
         {QStringLiteral("resumeAfterSignIn"), QStringLiteral("noteCapacity:waitlisted"),
          QStringLiteral("jump:aboutYou")},
         false},
        {"no step left",
         false,
         "running",
         {},
         false,
         {},
         {},
         {QStringLiteral("resumeAfterSignIn"), QStringLiteral("noteCapacity:none"), QStringLiteral("finish")},
         false},
        {"an unreadable state keeps the snapshot held",
         false,
         "!503",
         Step::gesture,
         false,
         Step::aboutYou,
         held,
         {QStringLiteral("resumeAfterSignIn"), QStringLiteral("jump:aboutYou")},
         false},
    };
    for (const auto &row : rows) {
        // Assigned in place because models hold on to this object by reference. It also resets
        // verbatim, which the dictation-only row leaves set.
        flow = {};
        flow.alreadyOnboarded = row.alreadyOnboarded;
        flow.resumeStep = row.resume;
        flow.upcoming = row.upcoming;
        flow.snapshot = row.heldBefore;
        env.defaults.store().set(CoordinatorKeys::skipAssistantSetup, row.dictationOnly);
        // Scripted before the click, since the model reads the instance's state as part of the
        // sign-in it is about to start.
        devbackend::scriptInstanceStatuses(backend, {row.instanceStatus});
        SignInModel &model = make();
        model.signInDirect();
        followBrowser();
        // Waits for at least the expected number of moves, then lets remaining tasks run, so a
        // surplus move is caught by the exact comparison below.
        ASSERT_TRUE(processEventsUntil([&] { return flow.moves.size() >= row.moves.size(); })) << row.name;
        settleDetachedTasks(200);
        EXPECT_EQ(flow.moves, row.moves) << row.name;
        EXPECT_EQ(flow.verbatim, row.verbatim) << row.name;
        if (row.heldBefore) {
            EXPECT_EQ(flow.snapshot, row.heldBefore) << row.name;
        }
    }
}

TEST_F(SignInModelTest, ComingBackFromTheBrowserReArmsWithoutEndingTheAttempt)
{
    SignInModel &model = make();
    model.applicationBecameActive(); // idle: nothing to re-arm
    // No sleep may be pending, which shows that no re-arm timer starts without an attempt.
    EXPECT_EQ(env.clock.clock.pendingSleeps(), 0);

    model.signInDirect();
    ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
    model.applicationBecameActive();
    // Pins the delay from both sides: 799 ms after the return the button is still held, one more
    // millisecond frees it.
    env.clock.clock.advance(799ms);
    settleDetachedTasks(100);
    EXPECT_TRUE(model.gate().isBusy);
    env.clock.clock.advance(1ms);
    ASSERT_TRUE(processEventsUntil([&] { return !model.gate().isBusy; }));
    // Re-arming frees the button without taking a new token. Were the generation to move to 2, the
    // sign-in still open in the browser would be treated as superseded.
    EXPECT_EQ(model.gate().generation, 1);
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Continue with Google"));
    model.setWorkEmail(QStringLiteral("ada@example.com"));
    EXPECT_TRUE(model.continueEnabled());

    followBrowser(); // the attempt that was running still counts
    ASSERT_TRUE(processEventsUntil([&] { return flow.moves.contains(QStringLiteral("jump:aboutYou")); }));
}

TEST_F(SignInModelTest, APendingNoticeIsShownOnceAndOpensTheWorkEmailRow)
{
    const QString notice = QStringLiteral("Your organization requires single sign-on.");
    SignInNotice::setMessage(notice);
    SignInModel &model = make();
    // Appearing moves the message from the static notice to the model's error, so a second screen
    // would not show it again.
    model.appear();
    EXPECT_EQ(model.error(), notice);
    EXPECT_TRUE(model.showSSO());
    EXPECT_EQ(SignInNotice::message(), std::nullopt);

    // With an error already on screen a new notice waits for a later appearance.
    SignInNotice::setMessage(QStringLiteral("Your organization requires you to sign in again."));
    // The error survives hiding and showing the screen, so the second appearance finds the line
    // taken and leaves the new message stored.
    model.disappear();
    model.appear();
    EXPECT_EQ(model.error(), notice);
    EXPECT_TRUE(SignInNotice::message().has_value());
}

TEST_F(SignInModelTest, TheRotationWaitsForPhotosAtMostTwoSeconds)
{
    photosLoaded = false;
    SignInModel &waiting = make();
    waiting.appear();
    // Twenty steps of 100 ms make up the two seconds. Tasks settle in between, so a wait made of
    // several short sleeps gets to start its next one.
    for (int step = 0; step < 20; ++step) {
        env.clock.clock.advance(100ms);
        settleDetachedTasks(20);
    }
    EXPECT_EQ(waiting.cycle(), 0);
    // The photos never load, yet the rotation starts: the first tick comes 2.4 s after the wait
    // gave up, about 4.4 s in all.
    env.clock.clock.advance(2400ms);
    ASSERT_TRUE(processEventsUntil([&] { return waiting.cycle() == 1; }));
    waiting.disappear();
    // Long enough for four more ticks at 2.4 s, so an unchanged cycle shows that hiding the screen
    // ended the rotation.
    env.clock.clock.advance(10s);
    settleDetachedTasks(100);
    EXPECT_EQ(waiting.cycle(), 1);
    EXPECT_EQ(env.clock.clock.pendingSleeps(), 0);

    photosLoaded = true;
    SignInModel &ready = make();
    ready.appear();
    // With the photos there from the start, one interval is enough and the two-second wait is
    // skipped.
    env.clock.clock.advance(2400ms);
    ASSERT_TRUE(processEventsUntil([&] { return ready.cycle() == 1; }));
}

TEST_F(SignInModelTest, AppearingPrefetchesThePortraitsAndTheRotationWaitsOnTheCache)
{
    TestimonialPhotoCache photos(backend.baseUrl() + QStringLiteral("/avatars"));
    SignInModel::Services services;
    services.photos = &photos;
    // Built directly because make() supplies its own photosLoaded answer, which would bypass the
    // cache. It is declared after the cache, so it is destroyed first.
    SignInModel model(flow, *auth, instance, services);
    EXPECT_FALSE(photos.started());
    model.appear();
    EXPECT_TRUE(photos.started());
    // The downloads have been started, but no event has been processed yet, so none can have
    // arrived.
    EXPECT_FALSE(photos.allLoaded());
    // The rotation's first tick waits for the portraits (or two seconds), then 2.4 s.
    ASSERT_TRUE(processEventsUntil([&] { return photos.allLoaded(); }));
    // Loading may end while the rotation sleeps between two looks at the cache, so the round of
    // 100 ms and then 2.4 s is tried up to three times. It stops at the first tick, which keeps
    // the count at exactly 1.
    for (int step = 0; step < 3 && model.cycle() == 0; ++step) {
        env.clock.clock.advance(100ms);
        settleDetachedTasks(20);
        env.clock.clock.advance(2400ms);
        settleDetachedTasks(20);
    }
    EXPECT_EQ(model.cycle(), 1);
    model.disappear();
}

TEST_F(SignInModelTest, TheStepCountFollowsTheDictationOnlyFlag)
{
    SignInModel &model = make();
    EXPECT_EQ(model.stepCount(), 5);
    // The same model answers differently afterwards, so the count is read from the flow when asked
    // for and not stored at construction.
    flow.verbatim = true;
    EXPECT_EQ(model.stepCount(), 4);
}

} // namespace
