#include "core/Actions/Skills/SkillsBackendClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SkillsRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Error = SkillsClient::ClientError;
using Kind = Error::Kind;

QDateTime at(int hour, int minute, int ms = 0)
{
    return QDateTime(QDate(2026, 5, 4), QTime(hour, minute, 0, ms), Qt::UTC);
}

QJsonObject record(const char *id, const char *createdAt = "2026-05-04T09:00:00.250Z")
{
    return QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                       {QStringLiteral("name"), QStringLiteral("name-") + QLatin1String(id)},
                       {QStringLiteral("description"), QStringLiteral("d")},
                       {QStringLiteral("instructions"), QStringLiteral("i")},
                       {QStringLiteral("created_at"), QLatin1String(createdAt)},
                       {QStringLiteral("updated_at"), QStringLiteral("2026-05-04T10:00:00.000Z")}};
}

QJsonObject bodyOf(const devbackend::SeenRequest &request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

class SkillsBackendClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        made.emplace(backend.baseUrl());
    }

    Skill skill() const
    {
        return Skill{QStringLiteral("0b5c4e1e-7f9a-4d43-9a51-0c1d2e3f4a5b"),
                     QStringLiteral("weekly-report"),
                     QStringLiteral("Use when reporting"),
                     QStringLiteral("Summarise the week"),
                     {QStringLiteral("report"), QStringLiteral("cron_job:j1")},
                     7,
                     at(8, 0),
                     at(9, 15, 120),
                     at(9, 30, 5),
                     std::nullopt};
    }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
    std::optional<SkillsBackendClient> made; // once the backend has its port
    SkillsBackendClient &client() { return *made; }
};

TEST_F(SkillsBackendClientTest, CreatesListsUpdatesTouchesAndDeletesOverTheStoredIdentityToken)
{
    test::succeed<Error>(client().create(skill()));
    QList<Skill> listed = test::succeed<Error>(client().list());
    ASSERT_EQ(listed.size(), 1);
    Skill expected = skill();
    expected.useCount = 0; // the backend keeps the count and the last use: never sent
    expected.lastUsedAt.reset();
    EXPECT_EQ(listed[0], expected);

    test::succeed<Error>(
        client().update(expected.id, QJsonObject{{QStringLiteral("name"), QStringLiteral("monthly-report")}}));
    test::waitForTask(client().touch(expected.id));
    listed = test::succeed<Error>(client().list());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, QStringLiteral("monthly-report"));
    EXPECT_EQ(listed[0].useCount, 1);
    EXPECT_TRUE(listed[0].lastUsedAt);

    test::succeed<Error>(client().remove(expected.id));
    EXPECT_TRUE(test::succeed<Error>(client().list()).isEmpty());

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(
        bodyOf(requests[0]),
        QJsonObject({{QStringLiteral("id"), expected.id},
                     {QStringLiteral("name"), QStringLiteral("weekly-report")},
                     {QStringLiteral("description"), QStringLiteral("Use when reporting")},
                     {QStringLiteral("instructions"), QStringLiteral("Summarise the week")},
                     {QStringLiteral("triggers"), QJsonArray{QStringLiteral("report"), QStringLiteral("cron_job:j1")}},
                     {QStringLiteral("created_at"), QStringLiteral("2026-05-04T09:15:00.120Z")},
                     {QStringLiteral("updated_at"), QStringLiteral("2026-05-04T09:30:00.005Z")}}));
    EXPECT_EQ(bodyOf(requests[2]), QJsonObject({{QStringLiteral("name"), QStringLiteral("monthly-report")}}));
    EXPECT_EQ(requests[3].body, "{}");
    const std::pair<const char *, const char *> methods[]
        = {{"POST", "/chat/skills"}, {"GET", "/chat/skills"},     {"PATCH", "/chat/skills/"}, {"POST", "/chat/skills/"},
           {"GET", "/chat/skills"},  {"DELETE", "/chat/skills/"}, {"GET", "/chat/skills"}};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, methods[i].first) << i;
        EXPECT_EQ(requests[i].path.rfind(methods[i].second, 0), 0u) << i << " " << requests[i].path;
        EXPECT_EQ(requests[i].headers.find("Authorization")->second, "Bearer id-1") << i;
        EXPECT_EQ(requests[i].headers.count("Content-Type"), requests[i].body.empty() ? 0u : 1u) << i;
    }
    EXPECT_EQ(tokens.provider.refreshIfNeededCalls, 7);
    EXPECT_EQ(tokens.provider.idTokenCalls, 0); // the stored item, not the sign-in service's valid token
}

TEST_F(SkillsBackendClientTest, ListDecodingSkipsBadTimestampsAndFailsWholeOnABadRecord)
{
    QJsonObject bare = record("bare");
    QJsonObject unreadableLastUse = record("late");
    unreadableLastUse.insert(QStringLiteral("last_used_at"), QStringLiteral("2026-05-04T09:00:00Z"));
    unreadableLastUse.insert(QStringLiteral("triggers"), QJsonValue::Null);
    unreadableLastUse.insert(QStringLiteral("use_count"), QJsonValue::Null);
    QJsonObject full = record("full");
    full.insert(QStringLiteral("triggers"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")});
    full.insert(QStringLiteral("use_count"), 3);
    full.insert(QStringLiteral("last_used_at"), QStringLiteral("2026-05-04T11:00:00.5Z"));
    full.insert(QStringLiteral("created_from_session_id"), QStringLiteral("s9"));
    const QJsonObject wholeSecond = record("whole", "2026-05-04T09:00:00Z");
    const QJsonObject unparseable = record("odd", "yesterday");

    test::LogCapture logs("com.quillstead.skills-client");
    const QJsonArray answer{bare, wholeSecond, unreadableLastUse, unparseable, full};
    const QList<Skill> skills
        = SkillsBackendClient::decodeList(QJsonDocument(QJsonObject{{QStringLiteral("skills"), answer}}).toJson());
    ASSERT_EQ(skills.size(), 3);
    EXPECT_EQ(skills[0].id, QStringLiteral("bare"));
    EXPECT_TRUE(skills[0].triggers.isEmpty());
    EXPECT_EQ(skills[0].useCount, 0);
    EXPECT_EQ(skills[0].createdAt, at(9, 0, 250));
    EXPECT_EQ(skills[1].id, QStringLiteral("late"));
    EXPECT_EQ(skills[1].lastUsedAt, std::nullopt);
    EXPECT_EQ(skills[2].triggers, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(skills[2].useCount, 3);
    EXPECT_EQ(skills[2].lastUsedAt, at(11, 0, 500));
    EXPECT_EQ(skills[2].createdFromSessionId, QStringLiteral("s9"));
    EXPECT_EQ(logs.messages(),
              (QStringList{QStringLiteral("skipping skill id=whole: bad timestamps"),
                           QStringLiteral("skipping skill id=odd: bad timestamps")}));

    QJsonObject nameless = record("n");
    nameless.remove(QStringLiteral("name"));
    QJsonObject textCount = record("c");
    textCount.insert(QStringLiteral("use_count"), QStringLiteral("7"));
    const struct
    {
        const char *name;
        QByteArray body;
    } failing[] = {
        {"no skills key", "{}"},
        {"skills not an array", R"({"skills":{}})"},
        {"a record without a name",
         QJsonDocument(QJsonObject{{QStringLiteral("skills"), QJsonArray{bare, nameless}}}).toJson()},
        {"a use count as text", QJsonDocument(QJsonObject{{QStringLiteral("skills"), QJsonArray{textCount}}}).toJson()},
        {"an array", "[]"},
        {"not JSON", "<html>"},
    };
    for (const auto &row : failing) {
        try {
            SkillsBackendClient::decodeList(row.body);
            ADD_FAILURE() << row.name << ": decoded";
        } catch (const Error &error) {
            EXPECT_EQ(error.kind(), Kind::decoding) << row.name;
            EXPECT_EQ(error.errorDescription(),
                      QStringLiteral("The server gave an answer Ondi couldn't read — try again."))
                << row.name;
        }
    }
    EXPECT_TRUE(SkillsBackendClient::decodeList(R"({"skills":[]})").isEmpty());
}

TEST_F(SkillsBackendClientTest, FailureStatusesAndTheirTexts)
{
    const struct
    {
        const char *name;
        const char *route;
        devbackend::ScriptedAnswer answer;
        Kind kind;
        QString text;
    } rows[] = {
        {"409 on create",
         "POST /chat/skills",
         {409, "{}"},
         Kind::limitReached,
         QStringLiteral("You've hit the per-account helper limit.")},
        {"409 on any call",
         "DELETE /chat/skills/{id}",
         {409, ""},
         Kind::limitReached,
         QStringLiteral("You've hit the per-account helper limit.")},
        {"500 with a body",
         "GET /chat/skills",
         {500, "oops"},
         Kind::badResponse,
         QStringLiteral("The server had a problem — try again in a moment.")},
        {"404 without a body",
         "PATCH /chat/skills/{id}",
         {404, ""},
         Kind::badResponse,
         QStringLiteral("The server couldn't find it — it may have been deleted.")},
        {"401 is an ordinary failure",
         "GET /chat/skills",
         {401, "{}"},
         Kind::badResponse,
         QStringLiteral("The server didn't accept the sign-in — sign in again, then try again.")},
        {"a body that is not UTF-8",
         "GET /chat/skills",
         {502, "\xff\xfe"},
         Kind::badResponse,
         QStringLiteral("The server isn't available right now — try again in a moment.")},
        {"distill without triggers",
         "POST /chat/skills/distill",
         {200, R"({"suggested_name":"a","suggested_description":"b","suggested_instructions":"c"})"},
         Kind::decoding,
         QString()},
    };
    for (const auto &row : rows) {
        devbackend::scriptSkillsAnswers(backend, row.route, {row.answer});
        backend.clearRequests();
        const std::string route = row.route;
        std::optional<Error> failure;
        if (route == "POST /chat/skills")
            failure = test::failureOf<Error>(client().create(skill()));
        else if (route == "GET /chat/skills")
            failure = test::failureOf<Error>(client().list());
        else if (route == "DELETE /chat/skills/{id}")
            failure = test::failureOf<Error>(client().remove(QStringLiteral("x")));
        else if (route == "PATCH /chat/skills/{id}")
            failure = test::failureOf<Error>(client().update(QStringLiteral("x"), QJsonObject()));
        else
            failure = test::failureOf<Error>(client().distill(QStringLiteral("s1"), std::nullopt));
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->kind(), row.kind) << row.name;
        if (!row.text.isEmpty()) {
            EXPECT_EQ(failure->errorDescription(), row.text) << row.name;
        }
        EXPECT_EQ(backend.requests().size(), 1u) << row.name << ": no retry";
    }
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
}

TEST_F(SkillsBackendClientTest, NothingIsSentWithoutConfigurationTokenOrAUsableId)
{
    const auto nothingSent = [&](const char *name) {
        EXPECT_TRUE(backend.requests().empty()) << name;
        backend.clearRequests();
    };
    for (const QString &base : {QString(), QStringLiteral("https://REPLACE_CHAT_API"), QStringLiteral("not a url")}) {
        SkillsBackendClient unconfigured(base);
        EXPECT_FALSE(unconfigured.isConfigured()) << base.toStdString();
        EXPECT_EQ(test::failureOf<Error>(unconfigured.list())->kind(), Kind::notConfigured) << base.toStdString();
        EXPECT_EQ(test::failureOf<Error>(unconfigured.list())->errorDescription(),
                  QStringLiteral("Skills API isn't configured."));
        test::waitForTask(unconfigured.touch(QStringLiteral("x"))); // never throws
    }
    {
        test::ScopedAppConfig config({{QStringLiteral("CHAT_API_BASE_URL"), QStringLiteral("REPLACE_ME")}});
        EXPECT_FALSE(SkillsBackendClient().isConfigured());
    }
    {
        test::ScopedAppConfig config({{QStringLiteral("CHAT_API_BASE_URL"), backend.baseUrl() + "/"}});
        SkillsBackendClient configured;
        EXPECT_TRUE(configured.isConfigured());
        test::succeed<Error>(configured.list());
        ASSERT_EQ(backend.requests().size(), 1u);
        EXPECT_EQ(backend.requests()[0].path, "/chat/skills"); // no doubled slash
        backend.clearRequests();
    }
    EXPECT_TRUE(client().isConfigured());

    tokens.provider.refreshIfNeededThrows = true; // ignored: the stored token goes
    test::succeed<Error>(client().list());
    EXPECT_EQ(backend.requests().size(), 1u);
    backend.clearRequests();

    for (const std::optional<QString> &token : {std::optional<QString>(), std::optional<QString>(QString())}) {
        tokens.provider.idToken = token;
        const auto failure = test::failureOf<Error>(client().list());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), Kind::notSignedIn);
        EXPECT_EQ(failure->errorDescription(), QStringLiteral("Sign in to manage helpers."));
        nothingSent("no identity token");
    }
    tokens.provider.idToken = QStringLiteral("id-1");

    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        const auto failure = test::failureOf<BackendError>(client().remove(id));
        ASSERT_TRUE(failure) << id.toStdString();
        EXPECT_EQ(failure->failureKind(), FailureKind::invalidPath);
        test::waitForTask(client().touch(id));
        nothingSent("refused id");
    }
    EXPECT_EQ(tokens.provider.refreshIfNeededCalls, 4); // the refused ids asked for no token

    test::succeed<Error>(client().create(
        Skill{QStringLiteral("a/b"), QStringLiteral("n"), {}, {}, {}, 0, {}, at(1, 0), at(1, 0), std::nullopt}));
    test::succeed<Error>(client().update(QStringLiteral("a/b"), QJsonObject()));
    test::waitForTask(client().touch(QStringLiteral("a/b")));
    test::succeed<Error>(client().remove(QStringLiteral("a/b")));
    const auto targets = devbackend::skillsTargets(backend);
    EXPECT_EQ(std::vector<std::string>(targets.end() - 3, targets.end()),
              (std::vector<std::string>{"/chat/skills/a%2Fb", "/chat/skills/a%2Fb/touch", "/chat/skills/a%2Fb"}));

    SkillsBackendClient unreachable(QStringLiteral("http://127.0.0.1:1"));
    const auto failure = test::failureOf<BackendError>(unreachable.list());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->failureKind(), FailureKind::transport);
}

TEST_F(SkillsBackendClientTest, DistillSendsTheAnchorOnlyWhenGiven)
{
    const SkillsClient::DistillSuggestion suggestion
        = test::succeed<Error>(client().distill(QStringLiteral("s1"), std::nullopt));
    EXPECT_EQ(suggestion,
              (SkillsClient::DistillSuggestion{QStringLiteral("from-s1"),
                                               QStringLiteral("Use when repeating s1"),
                                               QStringLiteral("Do what was done in s1"),
                                               {QStringLiteral("s1")}}));
    test::succeed<Error>(client().distill(QStringLiteral("s2"), QStringLiteral("m7")));
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(bodyOf(requests[0]), QJsonObject({{QStringLiteral("session_id"), QStringLiteral("s1")}}));
    EXPECT_EQ(bodyOf(requests[1]),
              QJsonObject({{QStringLiteral("session_id"), QStringLiteral("s2")},
                           {QStringLiteral("anchor_message_id"), QStringLiteral("m7")}}));
}

TEST_F(SkillsBackendClientTest, TouchLogsEveryFailureByItsCaseAndNeverThrows)
{
    test::LogCapture logs("com.quillstead.skills-client");
    devbackend::scriptSkillsAnswers(backend, "POST /chat/skills/{id}/touch", {{500, "oops"}});
    test::waitForTask(client().touch(QStringLiteral("t1"))); // 500
    test::waitForTask(client().touch(QStringLiteral("t2"))); // unknown id: 404 from the stand-in
    EXPECT_EQ(
        logs.messages(),
        (QStringList{QStringLiteral("touch failed id=t1 err=badResponse(500, oops)"),
                     QStringLiteral("touch failed id=t2 err=badResponse(404, {\"error\":\"skill not found\"})")}));
}

TEST(SkillsWirePayloadTest, TheSwitchesAddTheIdAndTimestamps)
{
    Skill skill{QStringLiteral("id1"),
                QStringLiteral("n"),
                QStringLiteral("d"),
                QStringLiteral("i"),
                {},
                4,
                at(1, 0),
                at(2, 0),
                at(3, 0),
                QStringLiteral("s1")};
    const struct
    {
        const char *name;
        bool includeId;
        bool includeTimestamps;
        QStringList keys;
    } rows[] = {
        {"neither", false, false, {"created_from_session_id", "description", "instructions", "name", "triggers"}},
        {"both",
         true,
         true,
         {"created_at", "created_from_session_id", "description", "id", "instructions", "name", "triggers",
          "updated_at"}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SkillsBackendClient::wirePayload(skill, row.includeId, row.includeTimestamps).keys(), row.keys)
            << row.name;
    skill.createdFromSessionId.reset();
    EXPECT_FALSE(SkillsBackendClient::wirePayload(skill, true, true).contains(u"created_from_session_id"));
}

} // namespace
} // namespace quillstead
