#include "core/Actions/Skills/SkillsBackendClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/CatchupRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::waitForTask;

IMessageCandidate candidate(const QString &handle, int contextLines)
{
    IMessageCandidate c;
    c.handle = handle;
    c.sender = QStringLiteral("Sam");
    c.inbound = QStringLiteral("free tonight?");
    c.lastAt = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
    for (int i = 1; i <= contextLines; ++i)
        c.contextMessages.append({i % 2 == 0, QStringLiteral("line %1").arg(i), qint64(i)});
    return c;
}

class SkillsBackendClientCatchupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        client.emplace(backend.baseUrl());
        calls.emplace(*client);
    }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
    std::optional<SkillsBackendClient> client;
    std::optional<SkillsBackendCatchupCalls> calls;
};

TEST_F(SkillsBackendClientCatchupTest, DraftsComePerScriptedThreadAndTheBodyKeepsFourLines)
{
    devbackend::scriptCatchupDraft(backend, QStringLiteral("+1"), {{QStringLiteral("draft"), QStringLiteral("Yes")}});
    const auto results = waitForTask(
        calls->draftIMessageCatchup({candidate(QStringLiteral("+2"), 2), candidate(QStringLiteral("+1"), 7)}, 4));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].index, 1);
    EXPECT_EQ(results[0].draft, QStringLiteral("Yes"));
    const QList<QJsonObject> bodies = devbackend::catchupBodies(backend, "/chat/catchup/imessage");
    ASSERT_EQ(bodies.size(), 1);
    const QJsonArray sent = bodies[0][QStringLiteral("candidates")].toArray();
    EXPECT_EQ(sent.at(1)[QStringLiteral("context")].toArray().size(), 4);
    EXPECT_FALSE(bodies[0][QStringLiteral("timezone")].toString().isEmpty());
}

TEST_F(SkillsBackendClientCatchupTest, RefusalsKeepTheirStatusAndABadAnswerFailsWhole)
{
    struct Row
    {
        const char *name;
        devbackend::ScriptedAnswer answer;
        int status; // 0: no answer outside 2xx
    };
    const std::vector<Row> rows{
        {"422", {422, R"({"error":"too many"})"}, 422},
        {"500", {500, R"({"error":"down"})"}, 500},
        {"no results", {200, R"({"drafts":[]})"}, 0},
        {"bad index", {200, R"({"results":[{"index":"0"}]})"}, 0},
    };
    for (const Row &row : rows) {
        devbackend::scriptCatchupAnswers(backend, "/chat/catchup/imessage", {row.answer});
        try {
            waitForTask(calls->draftIMessageCatchup({candidate(QStringLiteral("+1"), 1)}, 4));
            ADD_FAILURE() << row.name << " succeeded";
        } catch (const CatchupCallFailure &failure) {
            EXPECT_EQ(failure.status(), row.status) << row.name;
        }
    }
}

TEST_F(SkillsBackendClientCatchupTest, RewriteAndSuppressionSendOnlyWhatIsThere)
{
    const CatchupRewrite one = waitForTask(calls->rewriteCatchupDraft(
        QStringLiteral("Sure"), QStringLiteral("warmer"), QString(), QStringLiteral("email"), QString(), QString(),
        QStringLiteral("Warm"), QStringList{QStringLiteral("Sure")}, QStringList()));
    EXPECT_EQ(one.draft, QStringLiteral("Sure (warmer)"));
    EXPECT_EQ(one.drafts, std::nullopt);
    const CatchupRewrite two = waitForTask(
        calls->rewriteCatchupDraft(QStringLiteral("a\nb"), QStringLiteral("shorter"), QStringLiteral("hi"),
                                   QStringLiteral("imessage"), QStringLiteral("Sam"), QString(), QString(),
                                   QStringList{QStringLiteral("a"), QStringLiteral("b")}, std::nullopt));
    EXPECT_EQ(two.drafts, (QStringList{QStringLiteral("a (shorter)"), QStringLiteral("b (shorter)")}));
    const QList<QJsonObject> rewrites = devbackend::catchupBodies(backend, "/chat/catchup/rewrite");
    ASSERT_EQ(rewrites.size(), 2);
    EXPECT_EQ(QStringList(rewrites[0].keys()),
              (QStringList{QStringLiteral("channel"), QStringLiteral("draft"), QStringLiteral("instruction"),
                           QStringLiteral("tone")}));
    EXPECT_TRUE(rewrites[1].contains(QStringLiteral("drafts")));

    const CatchupSuppression rule = waitForTask(calls->createCatchupSuppression(
        QStringLiteral("a@b.c"), QStringLiteral("Ann"), QString(), QStringLiteral("snippet")));
    EXPECT_EQ(rule.label, QStringLiteral("Less from a@b.c"));
    const QList<QJsonObject> rules = devbackend::catchupBodies(backend, "/chat/catchup/suppressions");
    ASSERT_EQ(rules.size(), 1);
    EXPECT_FALSE(rules[0].contains(QStringLiteral("subject")));
    EXPECT_EQ(rules[0][QStringLiteral("sender_name")].toString(), QStringLiteral("Ann"));

    devbackend::scriptCatchupAnswers(backend, "/chat/catchup/suppressions", {{500, R"({"error":"down"})"}});
    EXPECT_THROW(
        waitForTask(calls->createCatchupSuppression(QStringLiteral("a@b.c"), std::nullopt, std::nullopt, std::nullopt)),
        CatchupCallFailure);
}

TEST_F(SkillsBackendClientCatchupTest, SuppressionRulesListInTheirOrderAndAreRemovedByTheirOwnSegment)
{
    using Error = SkillsClient::ClientError;
    EXPECT_TRUE(test::succeed<Error>(client->listCatchupSuppressions()).isEmpty());

    const CatchupSuppression made = waitForTask(
        client->createCatchupSuppression(QStringLiteral("a@b.c"), std::nullopt, std::nullopt, std::nullopt));
    // The backend's creation text comes back as it was sent, whatever its form.
    devbackend::seedCatchupSuppression(backend,
                                       {{QStringLiteral("id"), QStringLiteral("a/b")},
                                        {QStringLiteral("label"), QStringLiteral("Newsletters")},
                                        {QStringLiteral("created_at"), QStringLiteral("2026-01-10T08:00:00Z")}});
    const QList<CatchupSuppression> listed = test::succeed<Error>(client->listCatchupSuppressions());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0], made);
    EXPECT_EQ(listed[1],
              (CatchupSuppression{QStringLiteral("a/b"), std::nullopt, std::nullopt, QStringLiteral("Newsletters"),
                                  std::nullopt, QStringLiteral("2026-01-10T08:00:00Z")}));

    test::succeed<Error>(client->deleteCatchupSuppression(QStringLiteral("a/b")));
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        const auto refused = test::failureOf<BackendError>(client->deleteCatchupSuppression(id));
        ASSERT_TRUE(refused) << id.toStdString();
        EXPECT_EQ(refused->failureKind(), FailureKind::invalidPath);
    }
    EXPECT_EQ(devbackend::deletedCatchupSuppressions(backend), QStringList{QStringLiteral("a/b")});
    EXPECT_EQ(test::succeed<Error>(client->listCatchupSuppressions()), QList<CatchupSuppression>{made});

    const auto gone = test::failureOf<Error>(client->deleteCatchupSuppression(QStringLiteral("a/b")));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->kind(), Error::Kind::badResponse);
    EXPECT_EQ(gone->status(), 404);
}

TEST_F(SkillsBackendClientCatchupTest, ASuppressionListThatDoesNotReadFailsWhole)
{
    using Error = SkillsClient::ClientError;
    struct Row
    {
        const char *name;
        devbackend::ScriptedAnswer answer;
        Error::Kind kind;
    };
    const std::vector<Row> rows{
        {"500", {500, "oops"}, Error::Kind::badResponse},
        {"409", {409, "{}"}, Error::Kind::limitReached},
        {"no list", {200, R"({"rules":[]})"}, Error::Kind::decoding},
        {"a rule without a label",
         {200, R"({"suppressions":[{"id":"r1","label":"ok","created_at":"x"},{"id":"r2","created_at":"x"}]})"},
         Error::Kind::decoding},
        {"an array", {200, "[]"}, Error::Kind::decoding},
        {"not JSON", {200, "<html>"}, Error::Kind::decoding},
    };
    for (const Row &row : rows) {
        devbackend::scriptCatchupAnswers(backend, "/chat/catchup/suppressions", {row.answer});
        const auto failure = test::failureOf<Error>(client->listCatchupSuppressions());
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->kind(), row.kind) << row.name;
    }
    devbackend::scriptCatchupAnswers(backend, "/chat/catchup/suppressions/", {{500, "oops"}});
    const auto refused = test::failureOf<Error>(client->deleteCatchupSuppression(QStringLiteral("r1")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status(), 500);

    SkillsBackendClient unconfigured(QStringLiteral("REPLACE_ME"));
    const auto none = test::failureOf<Error>(unconfigured.listCatchupSuppressions());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->kind(), Error::Kind::notConfigured);
}

TEST_F(SkillsBackendClientCatchupTest, NothingIsSentWithoutConfiguration)
{
    SkillsBackendClient unconfigured(QStringLiteral("REPLACE_ME"));
    SkillsBackendCatchupCalls none(unconfigured);
    EXPECT_FALSE(none.isConfigured());
    EXPECT_THROW(waitForTask(none.draftIMessageCatchup({candidate(QStringLiteral("+1"), 0)}, 4)), CatchupCallFailure);
    EXPECT_TRUE(devbackend::catchupBodies(backend, "/chat/catchup/imessage").isEmpty());
}

} // namespace
} // namespace quillstead
