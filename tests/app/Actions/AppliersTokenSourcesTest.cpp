/*
 * Calendar events are applied against a scripted provider while the access tokens come from the
 * Google and Microsoft token services instead of the appliers' own caches. The first apply makes
 * the service mint a token with the stored sign-in token, and the service's cache then shows
 * whether that token was kept or dropped. The fixture's config points the services at the local
 * test server, so it has to be in place before they are used.
 */
#include "app/Actions/GoogleTokenService.h"
#include "app/Actions/MicrosoftTokenService.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/ScopedAppConfig.h"

using namespace quillstead;

namespace {

// The appliers built as the application builds them: tokens from its services, minted with the
// stored sign-in access token, and dropped from the service when the provider refuses them.
class AppliersTokenSourcesTest : public test::AppliersFixture
{
protected:
    // Without a provider the event goes to Google's calendar, while microsoft sends it to the
    // Microsoft one. The account address is also the key under which the service caches the token.
    static CalendarProposalPayload event(std::optional<QString> provider, QString fromAccount)
    {
        return CalendarProposalPayload(QStringLiteral("Sync"), QStringLiteral("2026-03-01T10:15:00+01:00"),
                                       QStringLiteral("2026-03-01T10:45:00+01:00"), QString(), {}, std::nullopt,
                                       ProposalStatus::pending, std::nullopt, std::nullopt, std::move(provider),
                                       std::move(fromAccount));
    }

    // Members are built in this order and destroyed in reverse: the config comes before the
    // services that depend on it, and the appliers come last because they hold pointers to both
    // services.
    test::ScopedAppConfig config{{{AppConfig::IntegrationsApiBaseUrl, base()}}};
    GoogleTokenService google;
    MicrosoftTokenService microsoft;
    ProposalAppliers appliers{base(), base(), loopbackHosts(), nullptr, {&google, &microsoft}};
};

TEST_F(AppliersTokenSourcesTest, GoogleTokensComeFromTheServiceAndARefusalDropsThem)
{
    // The scripted answers are used in order: the first apply is refused with 401, the second is
    // accepted.
    provider.enqueue("POST", "/calendar/v3/calendars/primary/events", test::ScriptedResponse::json(401, "{}"));
    provider.enqueue("POST", "/calendar/v3/calendars/primary/events",
                     test::ScriptedResponse::json(200, R"({"id":"e"})"));
    CalendarProposalPayload refused = event(std::nullopt, QStringLiteral("me@example.com"));
    EXPECT_FALSE(test::waitForTask(appliers.applyCalendar(refused)).isApplied());
    EXPECT_TRUE(google.cache().isEmpty());
    // The appliers' own cache stays empty too, so the refused token is not left behind in a second
    // place.
    EXPECT_TRUE(appliers.googleTokens().cache().isEmpty());
    // One mint for the refused apply, so it did not fetch another token and retry by itself. The
    // assertion also guards the back() call below.
    ASSERT_EQ(seen("/integrations/google/token").size(), 1u);
    EXPECT_EQ(seen("/integrations/google/token").back().headers.find("Authorization")->second, "Bearer access-1");

    CalendarProposalPayload accepted = event(std::nullopt, QStringLiteral("me@example.com"));
    EXPECT_TRUE(test::waitForTask(appliers.applyCalendar(accepted)).isApplied());
    EXPECT_TRUE(google.cache().contains(QStringLiteral("me@example.com")));
    // The second apply had to mint again because the refusal emptied the cache; a token that was
    // still cached would leave this count at 1.
    EXPECT_EQ(seen("/integrations/google/token").size(), 2u);
    // The number in the token shows that the newly minted one was sent and not the refused one.
    EXPECT_EQ(provider.requests().back().header("Authorization"), "Bearer google-access-2");
}

TEST_F(AppliersTokenSourcesTest, MicrosoftCredentialsComeFromTheService)
{
    provider.enqueue("POST", "/v1.0/me/events", test::ScriptedResponse::json(201, R"({"id":"e"})"));
    CalendarProposalPayload payload = event(QStringLiteral("microsoft"), QStringLiteral("a@corp.example"));
    EXPECT_TRUE(test::waitForTask(appliers.applyCalendar(payload)).isApplied());
    EXPECT_TRUE(microsoft.cache().contains(QStringLiteral("a@corp.example")));
    // The credential is held in one place, the service, even after a successful apply.
    EXPECT_TRUE(appliers.microsoftTokens().cache().isEmpty());
}

} // namespace
