/*
 * Checks the rules for a feedback draft, the raw values of its kinds, and what FeedbackClient
 * sends or throws when it talks to local test servers. The fixture's submit() waits for the
 * client's task and turns a thrown SubmitError into an optional, so an empty result means success.
 * Requests go to the fixture's backend until useBase() names another address, and lastBody() reads
 * the latest recorded one back as JSON. Sign-in state comes from a FakeSignInAccess that lives for
 * a test's scope; with none in scope a submission ends as notSignedIn.
 */
#include "app/Services/Diagnostics/FeedbackClient.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "tests/support/FakeSignInAccess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/DiagnosticsRoutes.h"

#include "tests/support/QtPrinters.h"
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Kind = FeedbackClient::SubmitError::Kind;

TEST(FeedbackDraftRules, LimitsCountTrimmedCharacters)
{
    struct Row
    {
        const char *row;
        QString summary;
        QString message;
        bool allowed;
    };
    // One character outside the 16-bit range, so a QString stores it as two units. Repeated 200
    // times it has size() 400 and must still be allowed, so the limit cannot be taken from size().
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The limits are inclusive: 200 and 8000 pass, 201 and 8001 fail. Each refused row breaks one
    // field only, so a failure points to the rule concerned. The padded summary is 203 characters
    // long, 200 once trimmed.
    const std::vector<Row> rows = {
        {"at both limits", QString(200, 'a'), QString(8000, 'b'), true},
        {"summary too long", QString(201, 'a'), QStringLiteral("b"), false},
        {"message too long", QStringLiteral("a"), QString(8001, 'b'), false},
        {"blank summary", QStringLiteral("  \n "), QStringLiteral("b"), false},
        {"blank message", QStringLiteral("a"), QStringLiteral("\t"), false},
        {"padding is not counted", QStringLiteral("  ") + QString(200, 'a') + QStringLiteral("\n"), QStringLiteral("b"),
         true},
        {"emoji count once", emoji.repeated(200), QStringLiteral("b"), true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FeedbackDraftRules::canSubmit(row.summary, row.message), row.allowed) << row.row;
}

TEST(FeedbackKind, RawValuesRoundTrip)
{
    // Pins the number of kinds, so adding one fails here until the test is updated.
    EXPECT_EQ(allCases<FeedbackKind>().size(), 3);
    for (const FeedbackKind kind : allCases<FeedbackKind>())
        EXPECT_EQ(fromRawValue<FeedbackKind>(rawValue(kind)), kind);
    // The raw value is also the text sent as "kind" in the request body.
    EXPECT_EQ(rawValue(FeedbackKind::question), "question");
    EXPECT_FALSE(fromRawValue<FeedbackKind>(u"Bug"));
}

class FeedbackClientTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // started backend.
    void SetUp() override { ASSERT_TRUE(contacts.started); }
    void useBase(const QString &base) { contacts.useBase(base); }
    // Nothing on success.
    std::optional<FeedbackClient::SubmitError> submit(FeedbackKind kind = FeedbackKind::bug)
    {
        // Only SubmitError becomes a result. Another exception type leaves this helper and fails
        // the test.
        try {
            test::waitForTask(client.submit(kind, QStringLiteral("Crash on send"), QStringLiteral("It crashed.")));
        } catch (const FeedbackClient::SubmitError &error) {
            return error;
        }
        return std::nullopt;
    }
    QJsonObject lastBody() const
    {
        const auto seen = backend.requests();
        // back() on an empty list is undefined, hence the check. No request and a body that does
        // not parse both give an empty object.
        return seen.empty() ? QJsonObject()
                            : QJsonDocument::fromJson(QByteArray::fromStdString(seen.back().body)).object();
    }

    test::ScopedContactsBackend contacts;
    // Refers into contacts, so contacts must stay declared above it: members are initialised in
    // declaration order.
    devbackend::DevBackend &backend = contacts.backend;
    FeedbackClient client;
};

TEST_F(FeedbackClientTest, PostsTheDraftWithVersionsTokenAndEmail)
{
    test::FakeSignInAccess signIn;
    signIn.email = QStringLiteral("ada@example.com");
    EXPECT_FALSE(submit(FeedbackKind::feature));

    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/v1/feedback");
    EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer test-access-token");
    // Compares the whole object, so an extra key fails as well as a missing one. The draft's
    // summary travels as "title".
    EXPECT_EQ(lastBody(),
              (QJsonObject{{"kind", "feature"},
                           {"title", "Crash on send"},
                           {"message", "It crashed."},
                           {"app_version", "1.4.2 (318)"},
                           {"os_version", QSysInfo::prettyProductName()},
                           {"from_email", "ada@example.com"}}));
    EXPECT_EQ(signIn.refreshCalls, 1);
}

TEST_F(FeedbackClientTest, LeavesOutAnEmptyEmailAndIgnoresAFailedRefresh)
{
    test::FakeSignInAccess signIn;
    signIn.email = QString();
    // The refresh before sending is best effort: its exception must not reach the caller or stop
    // the submission.
    signIn.refreshThrows = true;
    EXPECT_FALSE(submit());
    EXPECT_FALSE(lastBody().contains("from_email"));
}

TEST_F(FeedbackClientTest, SignedOutOrUnconfiguredNeverReachesTheNetwork)
{
    // No FakeSignInAccess exists yet, so this is the case without any sign-in; the block below
    // covers a sign-in that has no token.
    auto result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, Kind::notSignedIn);

    {
        test::FakeSignInAccess signIn;
        signIn.accessToken.reset();
        result = submit();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, Kind::notSignedIn);

        // The token is still missing here, yet the answer is notConfigured: the base address is
        // checked before the sign-in. A placeholder host and a blank string both count as not
        // configured.
        for (const QString &base : {QStringLiteral("https://REPLACE_CONTACTS.example"), QStringLiteral(" \n")}) {
            useBase(base);
            result = submit();
            ASSERT_TRUE(result);
            EXPECT_EQ(result->kind, Kind::notConfigured) << qPrintable(base);
        }
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(FeedbackClientTest, NonSuccessAnswersCarryTheStatusAndAtMost512BytesOfBody)
{
    test::FakeSignInAccess signIn;
    devbackend::scriptDiagnosticsAnswers(backend, "/v1/feedback", {503});
    auto result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, Kind::http);
    EXPECT_EQ(result->status, 503);

    test::LoopbackServer verbose;
    // The body is far over the limit, so just its first 512 bytes may come back in the error.
    verbose.enqueue("POST", "/v1/feedback", test::ScriptedResponse{500, "text/plain", std::string(2000, 'x')});
    useBase(verbose.url().toString());
    result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_EQ(result->body, QString(512, 'x'));

    // An empty string is still a token, unlike the reset() used above, so the request is sent and
    // the 401 comes from the server.
    signIn.accessToken = QString(); // the backend refuses an empty bearer
    useBase(backend.baseUrl());
    result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
}

TEST_F(FeedbackClientTest, ABodyWhoseFirst512BytesAreNotWholeUtf8GivesAnEmptyText)
{
    struct Row
    {
        const char *name;
        std::string body;
        QString text;
    };
    // The é takes two bytes. After 511 x's the cut at 512 keeps only its first byte, and the whole
    // text is dropped, not just the broken end. After 510 x's it ends exactly at 512, so it stays
    // and "tail" goes. The bytes FF and FE never occur in UTF-8.
    const std::vector<Row> rows = {
        {"a character cut at byte 512", std::string(511, 'x') + "\xc3\xa9", QString()},
        {"a character ending at byte 512", std::string(510, 'x') + "\xc3\xa9" + "tail", QString(510, 'x') + u'\u00e9'},
        {"invalid bytes inside the limit", "\xff\xfe" + std::string(600, 'x'), QString()},
    };
    test::FakeSignInAccess signIn;
    for (const Row &row : rows) {
        // Each row gets its own server and address, so an answer cannot come from an earlier row.
        test::LoopbackServer server;
        server.enqueue("POST", "/v1/feedback", test::ScriptedResponse{500, "text/plain", row.body});
        useBase(server.url().toString());
        const auto result = submit();
        ASSERT_TRUE(result) << row.name;
        // The status survives even when the text is dropped.
        EXPECT_EQ(result->status, 500) << row.name;
        EXPECT_EQ(result->body, row.text) << row.name;
    }
}

TEST_F(FeedbackClientTest, AnUnreachableBackendIsATransportFailure)
{
    test::FakeSignInAccess signIn;
    // Read while the backend still runs, so the submission goes to an address that has just
    // stopped answering.
    const QString base = backend.baseUrl();
    backend.stop();
    useBase(base);
    const auto result = submit();
    ASSERT_TRUE(result);
    // Without an HTTP answer the error carries Qt's network error as its cause.
    EXPECT_EQ(result->kind, Kind::transport);
    EXPECT_NE(result->networkError, QNetworkReply::NoError);
}

} // namespace
} // namespace quillstead
