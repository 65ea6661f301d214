/*
 * Runs the model roster client against a development backend on the local machine and checks the
 * request it sends, the entries it returns and the kind of failure it raises. The fixture supplies
 * tokens and a temporary configuration that points at the backend; tests then script the backend's
 * answers and fetch again. A separate group calls the decoder directly, without any network, to
 * fix where an empty roster ends and a refused answer begins.
 */
#include "core/Services/Account/ModelRosterClient.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/ModelRosterRoutes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

class ModelRosterClientTest : public ::testing::Test
{
protected:
    ModelRosterClientTest()
    {
        // The backend has to be running before its address is put into the configuration. The
        // client member already exists by then, since members are built before the constructor
        // body runs, so it must read the address when it fetches and not when it is constructed.
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, backend.baseUrl()}});
    }

    // The kind of the failure, or none when the fetch succeeded.
    std::optional<FailureKind> failureOf()
    {
        // Only ClientFailure is turned into a value. Another exception type leaves this helper and
        // fails the test, so it cannot pass for an expected kind.
        try {
            test::waitForTask(client.fetch());
        } catch (const ClientFailure &failure) {
            return failure.failureKind();
        }
        return std::nullopt;
    }

    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    // Optional because the address is known only after the backend has started. Being declared
    // after the backend, it is destroyed first, which ends the override while the backend still
    // exists.
    std::optional<test::ScopedAppConfig> config;
    ModelRosterClient client;
};

TEST_F(ModelRosterClientTest, ReadsTheRosterInTheOrderGivenWithTheAccessToken)
{
    const QList<ModelRosterEntry> models = test::waitForTask(client.fetch());
    QStringList ids;
    for (const ModelRosterEntry &entry : models)
        ids << entry.id;
    EXPECT_EQ(ids, (QStringList{"claude-opus-5", "claude-sonnet-5", "claude-haiku-5"}));
    EXPECT_EQ(models[1].sortOrder, 1);
    EXPECT_EQ(models[1].ratesUsdPerMTok.output, 15);
    const auto requests = backend.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/v1/models/roster");
    EXPECT_EQ(requests.back().headers.find("Authorization")->second, "Bearer access-1");
}

TEST_F(ModelRosterClientTest, FailuresByKind)
{
    using devbackend::ScriptedAnswer;
    // The error statuses give http although their body is valid JSON. A 200 that cannot be read
    // gives decode, and so does a dropped connection. An entry without its rates makes the whole
    // fetch fail.
    const struct
    {
        const char *name;
        ScriptedAnswer answer;
        FailureKind kind;
    } rows[] = {
        {"not found", {404, "{}"}, FailureKind::http},
        {"server error", {500, "{}"}, FailureKind::http},
        {"not JSON", {200, "<html>"}, FailureKind::decode},
        {"an entry short of a key",
         {200, R"({"models":[{"id":"x","displayName":"X","description":"","sortOrder":1}]})"},
         FailureKind::decode},
        {"dropped", ScriptedAnswer::dropped(), FailureKind::decode},
    };
    for (const auto &row : rows) {
        devbackend::scriptModelRoster(backend, {row.answer});
        EXPECT_EQ(failureOf(), row.kind) << row.name;
    }
    // Overrides the fixture's address until the end of the test. The same client object now
    // reports notConfigured, so a changed setting takes effect without building a new client.
    test::ScopedAppConfig unconfigured({{AppConfig::ContactsApiBaseUrl, QStringLiteral("REPLACE_ME")}});
    EXPECT_EQ(failureOf(), FailureKind::notConfigured);
}

TEST(ModelRosterAnswer, AMissingListIsEmptyAndOneBadEntryRefusesTheWhole)
{
    // A missing or null list means zero models, but a list of the wrong type, such as {}, is
    // refused. In the two-entry row the null displayName of b also discards the good entry a: the
    // result is a refusal, not a list of one.
    const struct
    {
        const char *body;
        std::optional<qsizetype> models; // none: refused
    } rows[] = {
        {"{}", 0},
        {R"({"models":null})", 0},
        {R"({"models":[]})", 0},
        {R"({"models":{}})", std::nullopt},
        {R"({"models":[{"id":"a","displayName":"A","description":"","sortOrder":1,"ratesUsdPerMTok":{"input":1,"output":2}}]})",
         1},
        {R"({"models":[{"id":"a","displayName":"A","description":"","sortOrder":1,"ratesUsdPerMTok":{"input":1,"output":2}},
                       {"id":"b","displayName":null,"description":"","sortOrder":2,"ratesUsdPerMTok":{"input":1,"output":2}}]})",
         std::nullopt},
        {"[]", std::nullopt},
    };
    for (const auto &row : rows) {
        // Declared inside the loop so that no message is left over from the previous row. The last
        // check needs this: the text must be empty exactly when a list came back, even an empty
        // list.
        QString error;
        const auto models = ModelRosterClient::decodeAnswer(QByteArray(row.body), &error);
        EXPECT_EQ(models ? std::optional<qsizetype>(models->size()) : std::nullopt, row.models) << row.body;
        EXPECT_EQ(models.has_value(), error.isEmpty()) << row.body;
    }
}

} // namespace
} // namespace quillstead
