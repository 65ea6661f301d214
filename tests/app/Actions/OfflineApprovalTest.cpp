/*
 * Approves one action for each provider while every address refuses connections, and checks that
 * each one fails with the text that blames the network. The fixture takes one refusing address and
 * hands it to the configuration, the appliers and the plugin environments. outcomeOf() brings
 * cards and tag executions to one shape, so a single loop can check them all. The last test then
 * starts a backend and sends the same failed Slack card again, which must go through exactly once.
 */
#include "app/Actions/GmailPlugin.h"
#include "app/Actions/GoogleTokenService.h"
#include "app/Actions/MicrosoftTokenService.h"
#include "app/Actions/OutlookPlugin.h"
#include "app/Actions/SlackPlugin.h"
#include "app/Actions/TeamsPlugin.h"
#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/InMemorySlackDirectory.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SlackRoutes.h"

#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

namespace {

// A loopback address nothing listens on: every connection is refused, as with the backend stopped.
QString refusingBase()
{
    // listen() without a port lets the system pick a free one, and closing the server leaves that
    // port with no listener.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    // Read before close(), because serverPort() gives 0 once the server has stopped listening.
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// The common form of a result. Text holds a card's error message or an execution's result line,
// whichever the action gives.
struct Outcome
{
    ProposalStatus status = ProposalStatus::pending;
    QString text;
};

// For cards, which keep their own status. A card without an error gives an empty text.
template <typename Payload>
Outcome outcomeOf(const Payload &payload)
{
    return {payload.status, payload.errorMessage.value_or(QString())};
}

// Preferred over the template for an ActionExecution, which has no status field: success is mapped
// to applied, anything else to failed.
Outcome outcomeOf(const ActionExecution &execution)
{
    return {execution.success ? ProposalStatus::applied : ProposalStatus::failed, execution.resultLine};
}

// The application's plugins and appliers with every base and provider host on the refusing address,
// signed in: the backend and the providers behind it are out of reach.
class OfflineApprovalTest : public ::testing::Test
{
public:
    // One address for all four hosts, so no provider call can slip past to a real service.
    static ProviderHosts hostsAt(const QString &base) { return ProviderHosts{base, base, base, base}; }
    // Only the provider varies: without one the card stands for the Google row, with "microsoft"
    // for the other.
    static CalendarProposalPayload event(std::optional<QString> provider)
    {
        return CalendarProposalPayload(QStringLiteral("Sync"), QStringLiteral("2026-03-01T10:15:00+01:00"),
                                       QStringLiteral("2026-03-01T10:45:00+01:00"), QString(), {}, std::nullopt,
                                       ProposalStatus::pending, std::nullopt, std::nullopt, std::move(provider),
                                       std::nullopt);
    }
    static SlackProposalPayload slackCard()
    {
        SlackProposalPayload card;
        card.target = card.displayName = QStringLiteral("#general");
        card.body = QStringLiteral("Hi");
        return card;
    }
    // With sendViaBackend false, the mail takes the direct way to the provider's host, which is
    // the refusing address too.
    GmailPlugin::Environment gmailEnvironment() const
    {
        GmailPlugin::Environment environment;
        environment.hosts = hostsAt(base);
        environment.contactsBase = base;
        environment.googleAccounts = [] { return QList<IntegrationsStatusParsing::AccountStatus>(); };
        environment.heldKeyLabel = [] { return QStringLiteral("F5"); };
        environment.sendViaBackend = [] { return false; };
        return environment;
    }

    // Has to stay the first member: config and appliers read it in their initialisers, and members
    // are built in the order they are declared.
    QString base = refusingBase();
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider signIn;
    // Declared ahead of the token services, so it is in force when they are built and until after
    // they are destroyed.
    test::ScopedAppConfig config{{{AppConfig::IntegrationsApiBaseUrl, base},
                                  {AppConfig::ContactsApiBaseUrl, base},
                                  {AppConfig::ApiBaseUrl, base},
                                  {AppConfig::SlackApiBaseUrl, base},
                                  {AppConfig::GoogleApisBaseUrl, base},
                                  {AppConfig::MicrosoftGraphBaseUrl, base}}};
    GoogleTokenService google;
    MicrosoftTokenService microsoft;
    // Holds the addresses of the two token services, which must therefore be declared before it.
    ProposalAppliers appliers{base, base, hostsAt(base), nullptr, {&google, &microsoft}};
    test::ScriptedContactResolver resolver;
    test::InMemorySlackDirectory directory;
};

TEST_F(OfflineApprovalTest, AnApprovalThatReachesNothingBlamesTheNetwork)
{
    struct Row
    {
        const char *name;
        // Gets the fixture as an argument, so the lambdas need no capture and the table can be
        // built before any of them runs.
        std::function<Outcome(OfflineApprovalTest &)> approve;
        QString text;
    };
    const QString &unreachable = IntegrationsCopy::unreachable;
    // Cards carry the bare text. Outlook and Teams go through execute(), which wraps the same text
    // in a result line, such as "_✗ Teams failed: …_".
    const std::vector<Row> rows{
        {"Slack",
         [](OfflineApprovalTest &t) {
             // send() returns the written card, so the outcome is read from the result and not
             // from the card passed in.
             SlackPlugin plugin{t.resolver, t.directory};
             return outcomeOf(test::waitForTask(plugin.send(slackCard())));
         },
         unreachable},
        {"Gmail",
         [](OfflineApprovalTest &t) {
             GmailPlugin plugin{t.google, t.resolver, t.gmailEnvironment()};
             EmailProposalPayload card;
             card.to = {QStringLiteral("marlo@x.test"), QStringLiteral("Marlo")};
             card.subject = QStringLiteral("Hi");
             card.body = QStringLiteral("See you.");
             return outcomeOf(test::waitForTask(plugin.send(card)));
         },
         unreachable},
        {"Google Calendar",
         [](OfflineApprovalTest &t) {
             // The applier writes the outcome into the card it is given, so the card must be a
             // named local and is read only after the wait.
             CalendarProposalPayload card = event(std::nullopt);
             test::waitForTask(t.appliers.applyCalendar(card));
             return outcomeOf(card);
         },
         unreachable},
        {"Microsoft calendar",
         [](OfflineApprovalTest &t) {
             CalendarProposalPayload card = event(QStringLiteral("microsoft"));
             test::waitForTask(t.appliers.applyCalendar(card));
             return outcomeOf(card);
         },
         unreachable},
        {"Drive",
         [](OfflineApprovalTest &t) {
             // As with the calendar cards, applyDrive() changes this card in place.
             DriveProposalPayload card;
             card.filename = QStringLiteral("notes.txt");
             card.mimeType = QStringLiteral("text/plain");
             card.contentBase64 = QStringLiteral("aGk=");
             test::waitForTask(t.appliers.applyDrive(card));
             return outcomeOf(card);
         },
         unreachable},
        {"Outlook",
         [](OfflineApprovalTest &t) {
             OutlookPlugin plugin{t.microsoft, t.resolver};
             return outcomeOf(test::waitForTask(
                 plugin.execute({{"to", "marlo@x.test"}, {"subject", "Hi"}, {"body", "See you."}}, {})));
         },
         QStringLiteral("_\u2717 Outlook failed: ") + unreachable + u'_'},
        {"Teams",
         [](OfflineApprovalTest &t) {
             TeamsPlugin plugin{t.microsoft, t.resolver, t.base};
             return outcomeOf(test::waitForTask(plugin.execute({{"to", "microsoft:u-9"}, {"body", "Hi"}}, {})));
         },
         QStringLiteral("_\u2717 Teams failed: ") + unreachable + u'_'},
    };
    for (const Row &row : rows) {
        // Names the row in a failure message, as the checks below are the same for all.
        SCOPED_TRACE(row.name);
        const Outcome outcome = row.approve(*this);
        EXPECT_EQ(outcome.status, ProposalStatus::failed);
        EXPECT_EQ(outcome.text, row.text);
    }
}

// Nothing of an attempt that reached nothing sticks: the same card goes through once the backend answers.
TEST_F(OfflineApprovalTest, ASlackCardThatFailedOfflineGoesOnceTheBackendAnswers)
{
    // One plugin serves both attempts, so anything it kept from the failed one would show in the
    // second.
    SlackPlugin plugin{resolver, directory};
    const SlackProposalPayload offline = test::waitForTask(plugin.send(slackCard()));
    ASSERT_EQ(offline.status, ProposalStatus::failed);
    EXPECT_EQ(offline.errorMessage, IntegrationsCopy::unreachable);

    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    // Laid over the fixture's configuration for the rest of this test. The plugin was built while
    // the old addresses were in force, so the send only works if the address is looked up for each
    // attempt.
    test::ScopedAppConfig online{
        {{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()}, {AppConfig::SlackApiBaseUrl, backend.baseUrl()}}};
    // The returned card goes back in as it is, with its failed status and error text, and neither
    // may block the new attempt.
    const SlackProposalPayload retried = test::waitForTask(plugin.send(offline));
    EXPECT_EQ(retried.status, ProposalStatus::applied);
    // One post, not two: the offline attempt must not have been queued for later.
    EXPECT_EQ(devbackend::slackPosts(backend).size(), 1u);
}

} // namespace
