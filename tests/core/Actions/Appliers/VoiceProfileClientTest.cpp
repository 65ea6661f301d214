/*
 * Runs VoiceProfileClient against the fixture's backend, covering the rebuild of voice profiles
 * and the setting of a single nudge. The client takes its base URL from the configuration and its
 * access token from the fixture's provider, and a lack of either ends the call before a request is
 * made. The failure table scripts one answer at a time for the same build() call that the first
 * test lets the backend answer itself.
 */
#include "core/Actions/Appliers/VoiceProfileClient.h"

#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/ScopedAppConfig.h"
#include "tools/devbackend/VoiceRoutes.h"

using namespace quillstead;

namespace {

class VoiceProfileClientTest : public test::AppliersFixture
{
protected:
    // The newline at the end is deliberate: requests reach the backend only if the client trims
    // the configured value.
    test::ScopedAppConfig config{{{AppConfig::ContactsApiBaseUrl, base() + QStringLiteral("\n")}}};
    VoiceProfileClient client;
};

TEST_F(VoiceProfileClientTest, RebuildsAndSetsNudgesWithTheStoredAccessToken)
{
    const VoiceBuildSummary summary = test::waitForTask(client.build());
    EXPECT_TRUE(summary.ok);
    EXPECT_EQ(summary.built,
              (QList<VoiceBuildSummary::Bucket>{{QStringLiteral("gmail"), QStringLiteral("work"), 12},
                                                {QStringLiteral("slack"), QStringLiteral("work"), 30}}));
    const auto sent = seen("/v1/voice/build").back();
    EXPECT_EQ(sent.headers.find("Authorization")->second, "Bearer access-1");
    EXPECT_EQ(jsonOf(sent.body), QJsonObject());

    // The first call leaves "force_terse" stored on the backend. The second sends only
    // "skip_greeting", yet its answer holds both, so a request carries just the nudge being
    // changed and the backend merges it.
    test::waitForTask(
        client.setOverride(QStringLiteral("gmail"), QStringLiteral("work"), QStringLiteral("force_terse"), true));
    const QJsonObject answer = test::waitForTask(
        client.setOverride(QStringLiteral("gmail"), QStringLiteral("work"), QStringLiteral("skip_greeting"), false));
    EXPECT_EQ(jsonOf(seen("/v1/voice/profile").back().body),
              (QJsonObject{{"action", "set_overrides"},
                           {"channel", "gmail"},
                           {"category", "work"},
                           {"overrides", QJsonObject{{"skip_greeting", false}}}}));
    EXPECT_EQ(answer.value("overrides").toObject(), (QJsonObject{{"force_terse", true}, {"skip_greeting", false}}));
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
}

TEST_F(VoiceProfileClientTest, AnswerRulesAndTheirTexts)
{
    // 150 letters, one two-byte character and 100 letters. The limit of 200 counts characters, so
    // 49 of the last letters survive (150 + 1 + 49); counted in bytes it would be 48.
    const std::string long401 = std::string(150, 'e') + "\xc3\xa9" + std::string(100, 'f');
    struct Row
    {
        const char *name;
        int status;
        std::string body;
        QString failure;
    };
    const std::vector<Row> rows{
        {"401 comes back as it is, 200 characters kept", 401, long401,
         QStringLiteral("HTTP 401: ") + QString(150, u'e') + QChar(0xe9) + QString(49, u'f')},
        {"refusal that is not UTF-8", 500, "\xff\xfe", QStringLiteral("HTTP 500: ")},
        {"no ok", 200, R"({"built":[]})", QString()},
        {"bucket without sampleCount", 200, R"({"ok":true,"built":[{"channel":"gmail","category":"work"}]})",
         QString()},
        {"count as text", 200, R"({"ok":true,"built":[{"channel":"gmail","category":"work","sampleCount":"3"}]})",
         QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        devbackend::scriptVoiceAnswers(backend, "/v1/voice/build", {{row.status, row.body}});
        const std::optional<QString> failure = clientFailureOf(client.build());
        ASSERT_TRUE(failure.has_value());
        // An empty expectation stands for a decode failure, where only the prefix is fixed and the
        // detail after it is left open.
        if (row.failure.isEmpty())
            EXPECT_TRUE(failure->startsWith(QStringLiteral("Decode failed: "))) << failure->toStdString();
        else
            EXPECT_EQ(*failure, row.failure);
    }
    // The table includes a 401, so this also shows that a refused token is reported and not
    // renewed for another try.
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
}

TEST_F(VoiceProfileClientTest, NothingIsSentWithoutABaseOrAToken)
{
    // Taken as a starting point, so that requests made while the fixture was set up don't count.
    const size_t before = backend.requests().size();
    {
        // Replaces the fixture's configuration for this block only. Once both blocks have ended
        // the valid base URL is back, and the last failure can come only from the missing token.
        test::ScopedAppConfig placeholder{{{AppConfig::ContactsApiBaseUrl, QStringLiteral("https://REPLACE_ME")}}};
        EXPECT_EQ(clientFailureOf(client.build()), QStringLiteral("API base URL not configured"));
    }
    {
        test::ScopedAppConfig invalid{{{AppConfig::ContactsApiBaseUrl, QStringLiteral("not a url")}}};
        EXPECT_EQ(clientFailureOf(client.build()), QStringLiteral("API base URL not configured"));
    }
    tokens.provider.accessToken.reset();
    EXPECT_EQ(clientFailureOf(client.setOverride("slack", "family", "force_terse", true)),
              QStringLiteral("Not signed in"));
    EXPECT_EQ(backend.requests().size(), before);
}

} // namespace
