/*
 * Checks a client that stores, lists and removes site logins and reads their audit trail, against
 * a local backend. One test walks through the successful calls in order and then inspects the
 * recorded requests and captured logs, to prove that secrets travel only in the request that saves
 * them. Another goes through the failures and the kind of error each gives. The last covers the
 * wording and symbols of audit lines, which need no backend.
 */
#include "core/Actions/Integrations/VaultClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/VaultRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Kind = VaultClient::ClientError::Kind;

// The backend is started in SetUp because a fatal assertion cannot be used in a constructor; if it
// fails, the test body is not run. Each test passes the address to its own client afterwards.
class VaultClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
};

TEST_F(VaultClientTest, SavesListsRemovesAndReadsTheAuditWithSecretsOnlyInTheSavingRequest)
{
    // Unusual texts, so that finding them in a request body or log line can only mean that the
    // secret itself got there.
    const QString password = QStringLiteral("marker-password-7Q");
    const QString totp = QStringLiteral("MARKERTOTPKEY234");
    // Capturing begins before the first call, so that anything logged while saving is included.
    test::LogCapture logs("com.quillstead.app");
    VaultClient vault(backend.baseUrl());
    test::succeed<VaultClient::ClientError>(
        vault.put(QStringLiteral("mail.quillstead.test"), QStringLiteral("sam"), password, totp));
    test::succeed<VaultClient::ClientError>(
        vault.put(QStringLiteral("news.quillstead.test"), QStringLiteral("sam2"), QStringLiteral("other"), QString()));
    const QList<VaultSite> sites = test::succeed<VaultClient::ClientError>(vault.list());
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].site, QStringLiteral("mail.quillstead.test"));
    EXPECT_EQ(sites[0].username, QStringLiteral("sam"));
    EXPECT_TRUE(sites[0].updatedAt);

    test::succeed<VaultClient::ClientError>(vault.remove(QStringLiteral("news.quillstead.test")));
    EXPECT_EQ(test::succeed<VaultClient::ClientError>(vault.list()).size(), 1);

    const QList<VaultAuditEntry> audit = test::succeed<VaultClient::ClientError>(vault.audit());
    // Three entries come from the backend itself and three from this test: two additions and one
    // removal. The list calls leave no entry.
    ASSERT_EQ(audit.size(), 6);
    // The id joins time, site and action with "#", using the time as it was sent.
    EXPECT_EQ(audit[0].id, QStringLiteral("2026-03-02T09:00:00.125Z#bank.quillstead.test#fill"));
    EXPECT_EQ(audit[0].at, QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 125), Qt::UTC));
    EXPECT_EQ(audit[1].at, QDateTime(QDate(2026, 3, 3), QTime(10, 30), Qt::UTC));
    // A time that cannot be read does not cost the entry: only the parsed value is absent, and the
    // id still holds the original "yesterday".
    EXPECT_EQ(audit[2].at, std::nullopt);
    EXPECT_EQ(audit[2].id, QStringLiteral("yesterday#shop.quillstead.test#rotate"));
    QStringList lines;
    for (const VaultAuditEntry &entry : audit)
        lines.append(VaultAuditCopy::line(entry.action, entry.source, entry.site));
    // The third line shows the fallback for an action without a sentence of its own: the parts are
    // joined by middle dots.
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("Ondi signed in to bank.quillstead.test"),
                     QStringLiteral("You added shop.quillstead.test"),
                     QStringLiteral("You \u00b7 rotate \u00b7 shop.quillstead.test"),
                     QStringLiteral("You added mail.quillstead.test"), QStringLiteral("You added news.quillstead.test"),
                     QStringLiteral("You removed news.quillstead.test")}));

    const auto requests = backend.requests();
    // Two saves, a list, a removal, a second list and the audit. The indexes used below depend on
    // this order.
    ASSERT_EQ(requests.size(), 6u);
    // The whole object is compared, so an additional field in the saving request would fail too.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object(),
              QJsonObject({{QStringLiteral("site"), QStringLiteral("mail.quillstead.test")},
                           {QStringLiteral("username"), QStringLiteral("sam")},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("totp_secret"), totp}}));
    // The second login was saved with an empty TOTP secret, which leaves the field out instead of
    // sending it empty.
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(requests[1].body))
                     .object()
                     .contains(QStringLiteral("totp_secret")));
    // The vault is called with the id token, not with an access token.
    EXPECT_EQ(requests[1].headers.find("Authorization")->second, "Bearer id-1");
    // Starts at 1 because request 0 is the save that has to carry both secrets.
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(QString::fromStdString(requests[i].body).indexOf(password), -1) << i;
        EXPECT_EQ(QString::fromStdString(requests[i].body).indexOf(totp), -1) << i;
    }
    for (const QString &line : logs.messages()) {
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
        EXPECT_FALSE(line.contains(totp)) << line.toStdString();
    }
}

TEST_F(VaultClientTest, FailuresKeepTheLiveRules)
{
    VaultClient vault(backend.baseUrl());
    devbackend::scriptVaultRouteAnswers(backend, "POST /chat/vault/delete", {{500, "{}"}});
    // At error level in its own category: only errors leave the machine with a support report.
    test::LogCapture logs("com.quillstead.vault-client");
    const auto failed = test::failureOf<VaultClient::ClientError>(vault.remove(QStringLiteral("x")));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind(), Kind::badResponse);
    EXPECT_EQ(failed->errorDescription(), QStringLiteral("The vault had a problem — try again in a moment."));
    // Exactly one line for the failed call, naming the route, so a failure is neither silent nor
    // logged twice.
    ASSERT_EQ(logs.messages().size(), 1);
    EXPECT_TRUE(logs.messages()[0].contains(QStringLiteral("POST /chat/vault/delete")));
    EXPECT_EQ(logs.lines()[0].type, QtCriticalMsg);

    // No refresh and no retry: the live client leaves a refused token to its next call.
    devbackend::scriptVaultRouteAnswers(backend, "GET /chat/vault", {{401, "{}"}});
    // Forgets the removal above, so that the count of one below belongs to the list call alone.
    backend.clearRequests();
    EXPECT_EQ(test::failureOf<VaultClient::ClientError>(vault.list())->status(), 401);
    EXPECT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);

    const std::pair<const char *, std::string> unreadable[] = {
        {"an element without a user name", R"({"sites":[{"site":"a"}]})"},
        {"no list", R"({})"},
        {"not JSON", "<html>"},
    };
    // These answers arrive with status 200 and fail as a DecodingError, a different type from the
    // client's own error. One site without a user name makes the whole list fail; it is not
    // skipped.
    for (const auto &[name, body] : unreadable) {
        devbackend::scriptVaultRouteAnswers(backend, "GET /chat/vault", {{200, body}});
        EXPECT_TRUE(test::failureOf<DecodingError>(vault.list())) << name;
    }
    // An unreadable date is tolerated where a missing user name is not: the site is returned
    // without its update time.
    devbackend::scriptVaultRouteAnswers(backend, "GET /chat/vault",
                                        {{200, R"({"sites":[{"site":"a","username":"u","updated_at":"soon"}]})"}});
    EXPECT_EQ(test::succeed<VaultClient::ClientError>(vault.list()),
              (QList<VaultSite>{{QStringLiteral("a"), QStringLiteral("u"), std::nullopt}}));
    devbackend::scriptVaultRouteAnswers(
        backend, "GET /chat/vault/audit",
        {{200, R"({"entries":[{"site":"a","action":"fill","source":"agent","outcome":"ok"}]})"}});
    // The entry carries no time at all, which fails the audit. Compare the "yesterday" entry in
    // the first test, which has an unreadable time and is kept.
    EXPECT_TRUE(test::failureOf<DecodingError>(vault.audit()));

    // Port 1 on the loopback address is expected to have no listener, so the connection itself
    // fails.
    VaultClient unreachable(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(test::failureOf<VaultClient::ClientError>(unreachable.list())->kind(), Kind::network);
    VaultClient placeholder(QStringLiteral("https://REPLACE_CHAT_HOST"));
    // Told apart from an unreachable server: the kind is notConfigured, not network.
    EXPECT_EQ(test::failureOf<VaultClient::ClientError>(placeholder.audit())->kind(), Kind::notConfigured);
    tokens.provider.idToken.reset();
    // All arguments are empty, yet the missing id token is what gets reported.
    EXPECT_EQ(test::failureOf<VaultClient::ClientError>(vault.put({}, {}, {}, {}))->kind(), Kind::notSignedIn);
}

// Both words are matched by exact case. "Agent" is not the agent, so its line begins with "You",
// and "Fill" is not a known action, so it gets the joined form and the plain circle. The symbol
// depends on the action alone.
TEST(VaultAuditCopyTest, LinesAndSymbolsByActionAndSource)
{
    struct Row
    {
        const char *action;
        const char *source;
        QString line;
        QString symbol;
    };
    const Row rows[] = {
        {"fill", "agent", QStringLiteral("Ondi signed in to s.test"),
         QStringLiteral("rectangle.and.pencil.and.ellipsis")},
        {"save", "user", QStringLiteral("You updated the login for s.test"),
         QStringLiteral("arrow.triangle.2.circlepath")},
        {"add", "agent", QStringLiteral("Ondi added s.test"), QStringLiteral("plus.circle")},
        {"delete", "Agent", QStringLiteral("You removed s.test"), QStringLiteral("trash")},
        {"rotate", "user", QStringLiteral("You \u00b7 rotate \u00b7 s.test"), QStringLiteral("circle")},
        {"Fill", "agent", QStringLiteral("Ondi \u00b7 Fill \u00b7 s.test"), QStringLiteral("circle")},
    };
    for (const Row &row : rows) {
        const QString action = QString::fromLatin1(row.action);
        EXPECT_EQ(VaultAuditCopy::line(action, QString::fromLatin1(row.source), QStringLiteral("s.test")), row.line)
            << row.action;
        EXPECT_EQ(VaultAuditCopy::symbol(action), row.symbol) << row.action;
    }
    // Time, site and source are the same for both entries; only the action differs. Their ids must
    // still differ, which is why the action is part of the id.
    const auto entry = [](const char *action) {
        return VaultAuditEntry::make(QStringLiteral("a"), QString::fromLatin1(action), QStringLiteral("agent"),
                                     QStringLiteral("ok"), std::nullopt, QStringLiteral("t"));
    };
    EXPECT_NE(entry("fill").id, entry("save").id);
}

} // namespace
} // namespace quillstead
