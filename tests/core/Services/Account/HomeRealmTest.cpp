/*
 * Covers the path from a typed email address to the choice between an organisation's sign-in and
 * the standard one. The pure rules are tested first: which addresses are plausible, which provider
 * names are accepted, how the request URL is built and how a decoded response becomes a decision.
 * The fixture then drives the client, which joins these rules to a network request, against a
 * loopback server and a clock that the test moves by hand. The shared outcome is that doubt leads
 * to standard sign-in; only a client destroyed during a lookup makes the task itself fail.
 */
#include "core/Services/Account/HomeRealm.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;

namespace {

TEST(HomeRealm, PlausibleEmail)
{
    // Whitespace is trimmed only at the ends, so the row with a space inside is refused while the
    // padded one passes. A second @ does not disqualify an address.
    const std::vector<std::tuple<const char *, QString, bool>> rows = {
        {"nothing before @", QStringLiteral("@acme.com"), false},
        {"no dot after @", QStringLiteral("a@acme"), false},
        {"domain begins with dot", QStringLiteral("a@.acme.com"), false},
        {"domain ends with dot", QStringLiteral("a@acme.com."), false},
        {"space inside", QStringLiteral("a b@acme.com"), false},
        {"no @", QStringLiteral("acme.com"), false},
        {"blanks around", QStringLiteral("  a@acme.com \n"), true},
        {"second @ in domain", QStringLiteral("a@b@acme.com"), true},
    };
    for (const auto &[name, text, expected] : rows)
        EXPECT_EQ(HomeRealm::isPlausibleEmail(text), expected) << name;
}

TEST(HomeRealm, ProviderNames)
{
    // The six allowed samples are repeated until the name has 64 characters: at size 0 the index
    // is 0 (A), at size 6 it is 6 % 6 = 0 again. Sixty-four is the longest accepted length, so one
    // further x is refused.
    const QString allowed = QStringLiteral("Ab9-_.");
    QString max;
    while (max.size() < 64)
        max += allowed.at(max.size() % allowed.size());
    EXPECT_TRUE(HomeRealm::isValidIdpName(max));
    EXPECT_FALSE(HomeRealm::isValidIdpName(max + QLatin1Char('x')));
    EXPECT_FALSE(HomeRealm::isValidIdpName(QStringLiteral("Acme SSO")));
    EXPECT_FALSE(HomeRealm::isValidIdpName(QString()));
    // Letters and digits are judged by Unicode, not ASCII: accented letters and an Arabic-Indic
    // digit pass.
    EXPECT_TRUE(HomeRealm::isValidIdpName(QString::fromUtf8("Ünïcode٣")));
    // Decomposed accents: each letter with its combining mark is one character.
    EXPECT_TRUE(HomeRealm::isValidIdpName(QString::fromUtf8("Socie\u0301te\u0301")));
    EXPECT_FALSE(HomeRealm::isValidIdpName(QStringLiteral("acme/evil")));
}

TEST(HomeRealm, RealmURL)
{
    EXPECT_FALSE(HomeRealm::realmURL(QStringLiteral("  "), QStringLiteral("a@b.co")));
    EXPECT_FALSE(HomeRealm::realmURL(QStringLiteral("https://REPLACE_BILLING"), QStringLiteral("a@b.co")));
    // Base and address are trimmed and the address is lowercased, but the trailing slash of the
    // base stays. Joined with /auth/realm it gives the double slash expected here.
    EXPECT_EQ(HomeRealm::realmURL(QStringLiteral(" https://api.example.com/ "), QStringLiteral(" Ann@Acme.COM "))
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("https://api.example.com//auth/realm?email=ann@acme.com"));
    EXPECT_EQ(HomeRealm::realmURL(QStringLiteral("https://api.example.com"), QStringLiteral("a+b@acme.com"))
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("https://api.example.com/auth/realm?email=a%2Bb@acme.com"));
}

TEST(HomeRealm, Decide)
{
    // Unparsable text would become an empty object here, so these rows test the decision on fields
    // and not the handling of a broken body.
    const auto response
        = [](const char *json) { return RealmResponse::fromJson(QJsonDocument::fromJson(json).object()); };
    // The name is trimmed before it is checked, which is why this one passes while "Acme IdP",
    // with its inner space, falls back to standard below.
    EXPECT_EQ(HomeRealm::decide(response(R"({"sso":true,"idp_name":"  AcmeIdP \n"})")), SignInRealm::sso("AcmeIdP"));
    EXPECT_EQ(HomeRealm::decide(response(R"({"sso":true})")), SignInRealm::standard());
    // The flag must be a JSON boolean; the text "true" does not switch SSO on.
    EXPECT_EQ(HomeRealm::decide(response(R"({"sso":"true","idp_name":"AcmeIdP"})")), SignInRealm::standard());
    EXPECT_EQ(HomeRealm::decide(response(R"({"sso":false,"idp_name":"AcmeIdP"})")), SignInRealm::standard());
    EXPECT_EQ(HomeRealm::decide(response(R"({"sso":true,"idp_name":"Acme IdP"})")), SignInRealm::standard());
    EXPECT_EQ(HomeRealm::decide(std::nullopt), SignInRealm::standard());
}

class HomeRealmClientTest : public ::testing::Test
{
protected:
    SignInRealm lookup(const QString &email) { return QCoro::waitFor(client.lookup(email)); }
    int requests() { return server.count("GET", "/auth/realm"); }

    test::LoopbackServer server;
    // The client gets a function that reads this field at each call, so a test moves time by
    // assigning to it. Server and clock are declared before the client because its initialiser
    // uses the server's address, and because members are destroyed in reverse order, which keeps
    // both alive as long as the client.
    QDateTime now = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    HomeRealmClient client{server.url().toString(), [this] { return now; }};
};

TEST_F(HomeRealmClientTest, CachesAnswersForFiveMinutes)
{
    server.enqueue("GET", "/auth/realm", test::ScriptedResponse::json(200, R"({"sso":true,"idp_name":"AcmeIdP"})"));
    EXPECT_EQ(lookup(QStringLiteral(" Ann@Acme.com ")), SignInRealm::sso("AcmeIdP"));
    ASSERT_EQ(requests(), 1);
    EXPECT_EQ(server.requests().back().params.find("email")->second, "ann@acme.com");
    EXPECT_TRUE(server.requests().back().header("Authorization").empty());

    now = now.addSecs(299);
    EXPECT_EQ(lookup(QStringLiteral("ann@acme.com")), SignInRealm::sso("AcmeIdP"));
    EXPECT_EQ(requests(), 1);
    now = now.addSecs(1);
    EXPECT_EQ(lookup(QStringLiteral("ann@acme.com")), SignInRealm::sso("AcmeIdP"));
    EXPECT_EQ(requests(), 2);
}

TEST_F(HomeRealmClientTest, FailuresFallBackToStandardAndAreAskedAgain)
{
    // The two answers are used up in order. The 503 is not cached, so the second lookup goes out
    // and receives the unreadable 200.
    server.enqueue("GET", "/auth/realm", test::ScriptedResponse::json(503, "{}"));
    server.enqueue("GET", "/auth/realm", test::ScriptedResponse::json(200, "not json"));
    EXPECT_EQ(lookup(QStringLiteral("a@acme.com")), SignInRealm::standard());
    EXPECT_EQ(lookup(QStringLiteral("a@acme.com")), SignInRealm::standard());
    EXPECT_EQ(requests(), 2);
    // A 200 with an unreadable body is an answer: cached as standard.
    EXPECT_EQ(lookup(QStringLiteral("a@acme.com")), SignInRealm::standard());
    EXPECT_EQ(requests(), 2);
}

TEST_F(HomeRealmClientTest, AClientDestroyedDuringALookupFailsItAsCancelled)
{
    test::ScriptedResponse slow = test::ScriptedResponse::json(200, R"({"sso":true,"idp_name":"AcmeIdP"})");
    // The delay keeps the request open long enough for the client to be destroyed before an answer
    // can arrive.
    slow.delay = std::chrono::seconds(3);
    server.enqueue("GET", "/auth/realm", slow);
    auto doomed = std::make_unique<HomeRealmClient>(server.url().toString(), [this] { return now; });
    auto lookingUp = doomed->lookup(QStringLiteral("ann@acme.com"));
    // Waiting until the server has counted the request makes sure that the lookup is really in
    // flight. Destroying the client earlier would test a different moment.
    ASSERT_TRUE(test::processEventsUntil([&] { return requests() == 1; }));
    // The task outlives its client here, so it must end with a cancellation and must neither hang
    // nor resume into the destroyed object.
    doomed.reset();
    EXPECT_TRUE(test::failureOf<OperationCancelled>(std::move(lookingUp)));
}

TEST_F(HomeRealmClientTest, ImplausibleAddressesAndUnconfiguredBasesSendNothing)
{
    EXPECT_EQ(lookup(QStringLiteral("not-an-email")), SignInRealm::standard());
    HomeRealmClient unconfigured(QStringLiteral("REPLACE_BILLING_API_BASE_URL"), [this] { return now; });
    EXPECT_EQ(QCoro::waitFor(unconfigured.lookup(QStringLiteral("a@acme.com"))), SignInRealm::standard());
    EXPECT_EQ(requests(), 0);
}

} // namespace
