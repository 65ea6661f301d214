/*
 * Tests the connections step against a local backend and a hand-driven clock, from single provider
 * cards up to complete sign-ins. The fixture builds the screen with callbacks that record
 * directory syncs, opened pages and advances, so effects outside the screen can be counted. A
 * sign-in runs from connect() to an opened authorisation page, then to timed status reads that end
 * in a connected or an error state. Since time moves only when a test advances the clock, a poll
 * must be asleep before a step can wake it. The screen is destroyed before the fixture waits for
 * detached tasks to finish.
 */
#include "app/Onboarding/ConnectionsScreen.h"

#include "app/Onboarding/IMessagePermissionsSheet.h"
#include "app/Onboarding/OnboardingBrandMarks.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Memory/ContextGather.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/DrawnColours.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedMessagesGrants.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/ConnectionRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using Provider = IntegrationsClient::Provider;
using ProviderState = ConnectionsScreenModel::ProviderState;
using Kind = ProviderState::Kind;
using AccountStatus = IntegrationsStatusParsing::AccountStatus;
namespace Copy = ConnectionsScreenCopy;

// Compared with both the model's error state and the card's subtitle, so the message must reach
// the person unchanged.
const QString kTimeout = QStringLiteral("Connection timed out — did you finish in the browser?");

// Checks the mapping by itself, with no backend. Either the connected flag or an active account is
// enough to count as connected, and the display label is preferred to an account's label. With
// accounts revoked "old" and active "team" and no flag, the result is connected as "team".
TEST(ConnectionsScreenModel, WhatTheStatusLoadMakesOfAStatus)
{
    const auto account = [](const char *status, std::optional<QString> label) {
        AccountStatus made;
        made.status = QString::fromLatin1(status);
        made.label = std::move(label);
        return made;
    };
    const struct
    {
        const char *name;
        IntegrationsClient::Status status;
        ProviderState expected;
    } rows[] = {
        {"nothing", {}, ProviderState::of(Kind::disconnected)},
        {"connected, no label", {.connected = true}, ProviderState::connected(std::nullopt)},
        {"display label wins",
         {.connected = true,
          .displayLabel = QStringLiteral("me@x"),
          .accounts = {account("active", QStringLiteral("a"))}},
         ProviderState::connected(QStringLiteral("me@x"))},
        {"active account without the flag",
         {.accounts = {account("revoked", QStringLiteral("old")), account("active", QStringLiteral("team"))}},
         ProviderState::connected(QStringLiteral("team"))},
        {"no active account, not connected",
         {.accounts = {account("revoked", QStringLiteral("old"))}},
         ProviderState::of(Kind::disconnected)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ConnectionsScreenModel::loadedState(row.status), row.expected) << row.name;
}

// Owns everything the screen works with, so that a test can script the backend first and call
// show() afterwards.
class ConnectionsScreenTest : public ::testing::Test
{
protected:
    // The base URL is taken from the backend after it has started, and the configuration then
    // sends the integrations client to that address.
    ConnectionsScreenTest()
    {
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()}});
    }
    // Resetting the screen first lets its unfinished work wind down while the client, clock and
    // backend still exist. A task that is still alive after that fails the test.
    void TearDown() override
    {
        screen.reset();
        EXPECT_TRUE(test::settleDetachedTasks());
    }

    // The three callbacks append to syncs and opened and count advances. They capture the fixture,
    // which outlives the screen because TearDown destroys it.
    ConnectionsScreenModel::Dependencies dependencies()
    {
        return {client,
                clock,
                defaults.store(),
                [this](const QString &provider) { syncs.append(provider); },
                [this](const QUrl &url) { opened.append(url); },
                [this] { ++advances; }};
    }
    // Returns without waiting for the status load that showing the screen starts, so a test that
    // depends on loaded states has to pump events until they arrive.
    ConnectionsScreen &show()
    {
        screen = std::make_unique<ConnectionsScreen>(onboarding, dependencies(), imessage);
        screen->resize(760, 600);
        screen->show();
        return *screen;
    }
    ConnectionsScreenModel &model() { return screen->model(); }
    // The browser follows the authorisation page the screen opened last.
    void finishInBrowser()
    {
        ASSERT_FALSE(opened.isEmpty());
        httplib::Client browser("127.0.0.1", backend.port());
        const QUrl page = opened.last();
        // The client is already bound to host and port, so the scheme and authority are removed
        // and the path and query remain.
        const auto answer = browser.Get(page.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
    }
    // Runs the poll on the clock, `step` at a time, until `done` holds; false after `limit` steps.
    bool pollUntil(const std::function<bool()> &done, std::chrono::milliseconds step, int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            // Waits until a sleep is registered before moving the clock. Advancing earlier would
            // spend the step while a status read is still in progress, and the next sleep would
            // start late.
            test::processEventsUntil([&] { return done() || clock.pendingSleeps() > 0; });
            if (done())
                return true;
            // The default limit of 200 steps at 2s covers 400s of clock time, with no real waiting
            // for the sleeps themselves.
            clock.advance(step);
        }
        return done();
    }
    int statusReads(const char *provider)
    {
        int reads = 0;
        // Adds one for an exact path match and zero otherwise, so requests for other providers or
        // to the authorisation page are not counted.
        for (const auto &seen : backend.requests())
            reads += seen.path == "/integrations/" + std::string(provider) + "/status";
        return reads;
    }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    // Optional because its value depends on the running backend, so it is filled in the
    // constructor's body.
    std::optional<test::ScopedAppConfig> config;
    IntegrationsClient client;
    test::ManualClock clock;
    // Always signed in, and on the same manual clock as the screen.
    OnboardingCoordinator onboarding{[] { return true; }, clock};
    test::TempDir dir;
    IMessagePermissions imessage{{std::make_shared<test::GrantingAutomation>(), std::make_unique<test::NoSettings>(),
                                  dir.filePath(QStringLiteral("chat.db"))},
                                 defaults.store()};
    QStringList syncs;
    QList<QUrl> opened;
    int advances = 0;
    // Declared last, so it would be destroyed before the members it uses even without the reset in
    // TearDown.
    std::unique_ptr<ConnectionsScreen> screen;
};

// Whatever a card's state, what its trailing control draws sits in the card's vertical middle at
// a size a person can see (a card still loading draws its spinner, not a sliver at its top).
TEST(IntegrationCardV3, TheTrailingControlIsCentredAndOfASizeToSee)
{
    const struct
    {
        const char *name;
        ProviderState state;
    } rows[] = {{"loading", ProviderState::of(Kind::unknown)},
                {"connected", ProviderState::of(Kind::connected)},
                {"disconnected", ProviderState::of(Kind::disconnected)}};
    for (const auto &row : rows) {
        IntegrationCardV3 card(new QWidget, QStringLiteral("Google"), QStringLiteral("Mail, Calendar, Drive"));
        card.setState(row.state);
        card.resize(340, card.sizeHint().height());
        card.show();
        // Lets the layout place the trailing control before its geometry is read.
        QApplication::processEvents();
        const QWidget *trailing = card.trailing();
        // A container can fill the card's height while its contents are tiny, so the children's
        // bounds are measured where there are any. A control without children, such as a plain
        // button, is measured by its own rectangle.
        const QRect own = trailing->childrenRect().isEmpty() ? trailing->rect() : trailing->childrenRect();
        // The bounds are relative to the trailing control and have to be moved into the card's
        // coordinates before the two centres can be compared.
        const QRect drawn(trailing->mapTo(&card, own.topLeft()), own.size());
        EXPECT_GE(drawn.height(), 16) << row.name;
        EXPECT_GE(drawn.width(), 16) << row.name;
        // Two pixels of slack allow for rounding when a height is halved.
        EXPECT_NEAR(drawn.center().y(), card.rect().center().y(), 2) << row.name;
    }
}

// A card with a long message asks no more width than one showing its description: the message wraps.
TEST(IntegrationCardV3, ALongMessageWrapsInsteadOfWideningTheCard)
{
    IntegrationCardV3 plain(new QWidget, QStringLiteral("Slack"), QStringLiteral("Channels and DMs"));
    IntegrationCardV3 failed(new QWidget, QStringLiteral("Google"), QStringLiteral("Mail, Calendar, Drive"));
    failed.setState(ProviderState::error(QStringLiteral("Connection timed out \u2014 did you finish in the browser?")));
    // The two cards have different names and texts, so a margin of 40 pixels is allowed; the long
    // message on one line would need far more.
    EXPECT_LE(failed.sizeHint().width(), plain.sizeHint().width() + 40);
    // With wrapping, the height depends on the width, so it is asked for at the 340 pixels the
    // card is given.
    failed.resize(340, failed.heightForWidth(340));
    failed.show();
    QApplication::processEvents();
    const QLabel *subtitle = failed.findChild<QLabel *>(QStringLiteral("subtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_GE(subtitle->height(), subtitle->heightForWidth(subtitle->width())) << "every wrapped line shows";
}

// Each card shows its provider's own many-coloured mark, not a letter in one colour, and a listener
// hears "Google logo", not the letter "G".
TEST_F(ConnectionsScreenTest, EachProviderShowsItsOwnMarkNamedForItsBrand)
{
    show();
    const QList<QWidget *> logos = screen->findChildren<QWidget *>(QStringLiteral("logo"));
    ASSERT_EQ(logos.size(), 3);
    EXPECT_NE(qobject_cast<GoogleGLogo *>(logos[0]), nullptr);
    EXPECT_NE(qobject_cast<SlackBrandLogo *>(logos[1]), nullptr);
    EXPECT_NE(qobject_cast<MicrosoftBrandLogo *>(logos[2]), nullptr);
    QStringList heard;
    for (QWidget *logo : logos) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(logo);
        EXPECT_EQ(node->role(), QAccessible::Graphic) << node->text(QAccessible::Name).toStdString();
        heard << node->text(QAccessible::Name);
        EXPECT_GE(logo->width(), 22) << node->text(QAccessible::Name).toStdString();
        // The mark is drawn by itself so that the card's colours do not count. A letter in a
        // single colour would give one hue, short of the three required.
        EXPECT_GE(test::inkHues(test::drawnAlone(*logo)).size(), 3u) << node->text(QAccessible::Name).toStdString();
    }
    EXPECT_EQ(
        heard,
        (QStringList{QStringLiteral("Google logo"), QStringLiteral("Slack logo"), QStringLiteral("Microsoft logo")}));
}

// Covers three results of one load: Google with an account, Slack with none and Microsoft with a
// server error. The failed read shows no error text, because the person has not tried to connect
// anything yet.
TEST_F(ConnectionsScreenTest, TheLoadRunsOnceAndAFailedStatusIsPlainlyDisconnected)
{
    devbackend::setConnectionAccounts(backend, QStringLiteral("slack"), {});
    devbackend::scriptIntegrationAnswers(backend, "GET", "/integrations/microsoft/status", {{500, "{}"}});
    show();
    // Waits for all four providers, Linear included although it has no card here, and for the
    // three cards to leave the unknown state. Checking sooner could read a half-finished load.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return model().statuses().size() == 4 && model().state(Provider::google).kind != Kind::unknown
            && model().state(Provider::microsoft).kind != Kind::unknown
            && model().state(Provider::slack).kind != Kind::unknown;
    }));
    EXPECT_EQ(model().state(Provider::google).kind, Kind::connected);
    EXPECT_EQ(model().state(Provider::slack), ProviderState::of(Kind::disconnected));
    EXPECT_EQ(model().state(Provider::microsoft), ProviderState::of(Kind::disconnected));
    EXPECT_TRUE(model().statuses().count(Provider::linear));

    IntegrationCardV3 *microsoft = screen->view()->card(Provider::microsoft);
    EXPECT_EQ(microsoft->subtitle()->text(), QStringLiteral("Outlook, Teams, Calendar"));
    EXPECT_EQ(microsoft->trailing()->objectName(), QStringLiteral("connect"));
    EXPECT_EQ(screen->view()->card(Provider::google)->trailing()->objectName(), QStringLiteral("connectedBadge"));

    // A second appearance does not load again.
    const int reads = statusReads("google");
    screen->hide();
    screen->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(statusReads("google"), reads);
    // Google was found connected by the load, not by a sign-in, so no directory sync may start.
    EXPECT_TRUE(syncs.isEmpty());
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(screen.get()));
}

TEST_F(ConnectionsScreenTest, ConnectedOnTheThirdPollStartsOneDirectorySync)
{
    devbackend::scriptConnectAfter(backend, QStringLiteral("google"), 3);
    show();
    // The load has to finish before connecting, or its late result could be confused with that of
    // the sign-in.
    ASSERT_TRUE(test::processEventsUntil([&] { return model().state(Provider::google).kind == Kind::disconnected; }));
    IntegrationCardV3 *card = screen->view()->card(Provider::google);
    // Remembered so that the change to the connecting state can be shown not to resize the card.
    const int width = card->width();

    model().connect(Provider::google);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/integrations/google/authorize"));
    EXPECT_EQ(model().state(Provider::google).kind, Kind::connecting);
    EXPECT_EQ(card->subtitle()->text(), Copy::finishInBrowser);
    EXPECT_EQ(card->trailing()->findChild<QPushButton *>(QStringLiteral("cancel"))->isVisible(), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->width(), width);

    // The poll's first read answers before the browser finishes; the account lands on the third read after.
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() == 1; }));
    // Taken after the poll's first read, once it is asleep, so that the difference below counts
    // just the reads made after the browser finished.
    const int readsBefore = statusReads("google");
    finishInBrowser();
    ASSERT_TRUE(pollUntil([&] { return model().state(Provider::google).kind == Kind::connected; }, 2s));
    EXPECT_EQ(statusReads("google") - readsBefore, 3);
    // Each sleep comes before one read: the reads at 2s and 4s find nothing and the one at 6s
    // finds the account. A fourth entry would mean the poll went on after connecting.
    EXPECT_EQ(clock.requestedSleeps(), (std::vector<std::chrono::milliseconds>{2s, 2s, 2s}));
    EXPECT_EQ(syncs, QStringList{QStringLiteral("google")});
    EXPECT_EQ(card->trailing()->objectName(), QStringLiteral("connectedBadge"));
}

// The timeout changes what the card says but does not end the watch. An account that appears later
// must still replace the error and start a sync.
TEST_F(ConnectionsScreenTest, ASignInThatNeverLandsTimesOutThenTheSlowPollKeepsWatching)
{
    devbackend::scriptConnectAfter(backend, QStringLiteral("slack"), std::nullopt);
    show();
    model().connect(Provider::slack);
    finishInBrowser();
    // The limit allows 100 steps of 2s, so the fast poll has to give up within 200s of clock time.
    ASSERT_TRUE(pollUntil([&] { return model().state(Provider::slack).kind == Kind::error; }, 2s, 100));
    EXPECT_EQ(model().state(Provider::slack), ProviderState::error(kTimeout));
    EXPECT_EQ(screen->view()->card(Provider::slack)->subtitle()->text(), kTimeout);
    // The connect button is back, so the person can try again while the slow poll continues.
    EXPECT_EQ(screen->view()->card(Provider::slack)->trailing()->objectName(), QStringLiteral("connect"));
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() == 1; }));
    EXPECT_EQ(clock.requestedSleeps().back(), 10s);

    // The account lands during the slow poll.
    devbackend::setConnectionAccounts(backend, QStringLiteral("slack"),
                                      devbackend::builtInAccounts(QStringLiteral("slack")));
    // At 10s a step, five steps give the slow poll up to 50s to notice the account.
    ASSERT_TRUE(pollUntil([&] { return model().state(Provider::slack).kind == Kind::connected; }, 10s, 5));
    EXPECT_EQ(syncs, QStringList{QStringLiteral("slack")});
}

TEST_F(ConnectionsScreenTest, ConnectAgainRestartsTheFastPollAndLeavingCancelsIt)
{
    devbackend::scriptConnectAfter(backend, QStringLiteral("microsoft"), std::nullopt);
    show();
    model().connect(Provider::microsoft);
    ASSERT_TRUE(pollUntil([&] { return model().state(Provider::microsoft).kind == Kind::error; }, 2s, 100));
    model().connect(Provider::microsoft);
    EXPECT_EQ(opened.size(), 2);
    // The latest sleep must be 2s again, not the slow poll's 10s. Exactly one pending sleep also
    // shows that the old poll was replaced and does not run beside the new one.
    ASSERT_TRUE(
        test::processEventsUntil([&] { return clock.requestedSleeps().back() == 2s && clock.pendingSleeps() == 1; }));
    EXPECT_EQ(model().state(Provider::microsoft).kind, Kind::connecting);

    // Skip works in the middle of a sign-in, and it advances without the card being settled first.
    screen->view()->findChild<QPushButton *>(QStringLiteral("skip"))->click();
    EXPECT_EQ(advances, 1);
    screen->hide();
    // Hiding the screen must withdraw the pending sleep itself; the clock is not advanced here, so
    // the sleep cannot have ended by running out.
    EXPECT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() == 0; }));
    EXPECT_EQ(model().state(Provider::microsoft).kind, Kind::connecting); // a cancelled poll touches nothing
    screen->view()->findChild<QPushButton *>(QStringLiteral("done"))->click();
    EXPECT_EQ(advances, 2);
    EXPECT_TRUE(syncs.isEmpty());
}

TEST_F(ConnectionsScreenTest, DoneMovesTheCoordinatorToTheUpcomingStep)
{
    onboarding.setStep(OnboardingCoordinator::Step::connections);
    ConnectionsScreenModel::Dependencies deps = dependencies();
    // With no advance callback the screen moves the coordinator itself. The fixture's counter
    // staying at zero confirms that the callback was not used.
    deps.advance = nullptr;
    screen = std::make_unique<ConnectionsScreen>(onboarding, std::move(deps), imessage);
    screen->show();
    screen->view()->findChild<QPushButton *>(QStringLiteral("done"))->click();
    EXPECT_EQ(onboarding.step(), OnboardingCoordinator::Step::provisioning);
    EXPECT_EQ(advances, 0);
}

TEST_F(ConnectionsScreenTest, AnAddressThatCannotBeMadeShowsTheMessageAndOpensNothing)
{
    // Without an identity token no authorisation address can be made, so connect() fails at once:
    // the error is there with no events processed, and no poll is left running.
    tokens.provider.idToken.reset();
    show();
    model().connect(Provider::google);
    EXPECT_EQ(model().state(Provider::google), ProviderState::error(QStringLiteral("Sign in to Ondi first.")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(model().isPolling(Provider::google));
}

TEST_F(ConnectionsScreenTest, TheConsentIsOnUntilSwitchedOffAndStoredAtOnce)
{
    show();
    QCheckBox *toggle = screen->view()->consentToggle();
    EXPECT_TRUE(toggle->isChecked());
    // The switch shows on while nothing is stored, so a missing key reads as consent and showing
    // the screen does not write that default.
    EXPECT_FALSE(defaults.store().contains(ContextGatherKeys::onboardingConsent));
    toggle->click();
    EXPECT_EQ(defaults.store().boolean(ContextGatherKeys::onboardingConsent), false);
    screen->view()->findChild<QPushButton *>(QStringLiteral("skip"))->click();
    // Leaving by Skip must not write the default over the choice just made.
    EXPECT_EQ(defaults.store().boolean(ContextGatherKeys::onboardingConsent), false);

    // A new screen on the same store has to start from the saved value, which shows that the
    // choice does not live in the widget.
    screen.reset();
    show();
    EXPECT_FALSE(screen->view()->consentToggle()->isChecked());
}

TEST_F(ConnectionsScreenTest, TheAppleCardFollowsTheGrantsAndOpensTheSheet)
{
    show();
    IntegrationCardV3 *apple = screen->view()->appleCard();
    QWidget *connect = apple->trailing();
    ASSERT_EQ(connect->objectName(), QStringLiteral("connect"));
    // trailing() gives a plain QWidget; the object name asserted above is what the cast to a
    // button relies on.
    static_cast<QPushButton *>(connect)->click();
    // The dialog is found straight after the click, so it has to open without blocking. A modal
    // loop inside the click would keep the test from reaching this line.
    auto *dialog = screen->findChild<QDialog *>(QStringLiteral("imessagePermissionsDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChild<IMessagePermissionsSheet *>());
    // Closes the sheet before TearDown destroys the screen that is its parent.
    dialog->accept();
}

} // namespace
} // namespace quillstead
