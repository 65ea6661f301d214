/*
 * Runs ProposalAppliers against scripted servers and checks three things for an action: the
 * request that went out, the returned outcome and what was written back into the payload. The
 * fixture supplies the backend, the provider and the token source; a test scripts the answers,
 * runs the task to its end through run and then reads the recorded requests. Scripted answers are
 * used up in order, so the order of calls within a test matters. AllLogs collects log output for
 * the test that looks for a leaked secret.
 */
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/LogCapture.h"
#include <QLoggingCategory>

#include <functional>
#include <mutex>

using namespace quillstead;
using Action = GmailModifyProposalPayload::Action;

namespace {

// Every message of every category at every level, for the scope.
class AllLogs
{
public:
    // The handler and the filter rules belong to the whole process and s_lines holds one target,
    // so two of these must not overlap. The target is set before the handler is installed, so the
    // first message already has somewhere to go.
    AllLogs()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&AllLogs::handle);
    }
    ~AllLogs()
    {
        // The previous handler returns before the target is cleared. The rules are then set to a
        // fixed text that turns debug messages off, whatever was set before the scope.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    }
    QStringList lines() const
    {
        // Returns a copy made under the lock, because a message from another thread may be
        // appended while the caller reads.
        std::lock_guard lock(s_mutex);
        return m_lines;
    }

private:
    // Messages are stored and not passed on to the previous handler, so they don't appear in the
    // test's output during the scope.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard lock(s_mutex);
        if (s_lines)
            s_lines->append(message);
    }
    static inline std::mutex s_mutex;
    // Static because Qt takes a plain function pointer as its handler, with no room for an object.
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

class ProposalAppliersTest : public test::AppliersFixture
{
protected:
    // The first base serves the Gmail, Linear and integration calls. The second is needed by the
    // cron jobs, which is why the cron failure test replaces that one alone.
    ProposalAppliers appliers{base(), base(), loopbackHosts()};

    // Takes the task by value and blocks until it ends, so payloads passed by reference into an
    // applier may be read on the next line.
    template <typename Task>
    auto run(Task task)
    {
        return test::waitForTask(std::move(task));
    }
    // With a thread the ids are still stored in the payload, but the request names the thread
    // instead of them.
    static GmailModifyProposalPayload archive(QStringList ids, std::optional<QString> thread = std::nullopt)
    {
        return GmailModifyProposalPayload(Action::archive, ids, thread, QStringLiteral("Archive"),
                                          ProposalStatus::pending);
    }
    static LinearIssueProposalPayload issue()
    {
        // Goes through the same parser as a real proposal. The result is dereferenced unchecked,
        // so the arguments must stay ones that the parser accepts.
        return *LinearIssuePlan::parse({{QStringLiteral("team_id"), QStringLiteral("0123abcd")},
                                        {QStringLiteral("title"), QStringLiteral("Fix it")},
                                        {QStringLiteral("account_key"), QStringLiteral("0123456789abcdef")}})
                    .payload();
    }
    static ConnectIntegrationPayload connection()
    {
        // The "{secret}" here is a literal template that is sent unchanged. The payload has no
        // place for the secret itself, which is passed to the applier separately.
        return ConnectIntegrationPayload(
            QStringLiteral("acme"), QStringLiteral("Acme"), QStringLiteral("api.acme.example"),
            QStringLiteral("header"), QStringLiteral("X-Key"), QStringLiteral("{secret}"), std::nullopt, std::nullopt,
            QString(), QStringList(), std::nullopt, ProposalStatus::pending, std::nullopt, std::nullopt);
    }
    static IntegrationWritePayload write(std::optional<QString> bodyJson)
    {
        return IntegrationWritePayload(QStringLiteral("acme"), std::nullopt, QStringLiteral("POST"),
                                       QStringLiteral("/v1/items"), QStringLiteral("Add"), bodyJson,
                                       ProposalStatus::pending, std::nullopt, std::nullopt);
    }
};

// Needs no server, hence the plain TEST. The same raw text is given for both bases, so the four
// getters can be compared with one expected value. "REPLACE_" at any position makes the address
// empty, which the appliers treat as not configured.
TEST(ProposalAppliersFrameTest, BaseURLsAreCleanedAndTheReconnectTexts)
{
    struct Row
    {
        const char *name;
        QString raw;
        QString cleaned;
    };
    const std::vector<Row> rows{
        {"trimmed", QStringLiteral(" \nhttps://api.example\n "), QStringLiteral("https://api.example")},
        {"placeholder at the start", QStringLiteral("REPLACE_ME"), QString()},
        {"placeholder inside", QStringLiteral("https://REPLACE_host.example"), QString()},
        {"blank", QStringLiteral("  "), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ProposalAppliers appliers(row.raw, row.raw);
        EXPECT_EQ(appliers.integrationsBase(), row.cleaned);
        EXPECT_EQ(appliers.contactsBase(), row.cleaned);
        EXPECT_EQ(appliers.cronJobs().baseURL(), row.cleaned);
        EXPECT_EQ(appliers.googleTokens().baseURL(), row.cleaned);
    }
    EXPECT_EQ(ProposalAppliers::googleReauthMessage(std::nullopt),
              QStringLiteral("Google sign-in expired \u2014 reconnect Google in Settings."));
    // An empty account name gives the general text, as a missing one does, instead of a sentence
    // with a hole in it.
    EXPECT_EQ(ProposalAppliers::googleReauthMessage(QString()),
              QStringLiteral("Google sign-in expired \u2014 reconnect Google in Settings."));
    EXPECT_EQ(ProposalAppliers::googleReauthMessage(QStringLiteral("a@example.com")),
              QStringLiteral("Google access for a@example.com expired \u2014 reconnect that account in Settings."));
}

TEST_F(ProposalAppliersTest, ProviderPostClassifiesAnswers)
{
    // The four answers are queued on one path and taken in this order, so the calls below must
    // follow it: 403, 500, 502, 200.
    provider.enqueue("POST", "/p", test::ScriptedResponse::json(403, "{}"));
    // 255 letters and a two-byte character make 257 bytes, one more than the error text keeps. The
    // cut leaves half a character, and the text becomes empty instead of ending in a damaged one.
    provider.enqueue("POST", "/p", test::ScriptedResponse::json(500, std::string(255, 'x') + "\xC3\xA9"));
    provider.enqueue("POST", "/p", test::ScriptedResponse::json(502, "bad gateway"));
    provider.enqueue("POST", "/p", test::ScriptedResponse::json(200, R"({"ok":1})"));
    const QString url = provider.url(QStringLiteral("/p")).toString();
    const auto post = [&](QList<std::pair<QByteArray, QByteArray>> headers = {}) {
        return test::failureOf<ProviderCallError>(
            appliers.providerPost(url, QStringLiteral("tok"), QJsonObject{{QStringLiteral("a"), 1}}, headers));
    };
    // A 403 is reported by its kind, while the next answers are told apart by code and text.
    EXPECT_EQ(post()->kind(), ProviderCallError::Kind::unauthorized);
    const auto cut = post();
    EXPECT_EQ(cut->code(), 500);
    EXPECT_EQ(cut->text(), QString()); // 256 bytes end inside a two-byte character
    EXPECT_EQ(post()->text(), QStringLiteral("bad gateway"));
    // On success the body comes back as raw bytes. A Content-Type given by the caller takes the
    // place of the default application/json, as the last request shows.
    EXPECT_EQ(run(appliers.providerPost(url, QStringLiteral("tok"), {}, {{"Content-Type", "text/plain"}})),
              QByteArray(R"({"ok":1})"));
    const auto requests = provider.requests();
    EXPECT_EQ(requests.front().header("Authorization"), "Bearer tok");
    EXPECT_EQ(requests.front().header("Content-Type"), "application/json");
    EXPECT_EQ(requests.front().body, R"({"a":1})");
    EXPECT_EQ(requests.back().header("Content-Type"), "text/plain");

    // An address without a host fails before sending, with -1 where an HTTP status would be. The
    // provider's count staying at 4 proves that nothing went out.
    const auto bad = test::failureOf<ProviderCallError>(appliers.providerPost(QStringLiteral("http://"), {}, {}));
    EXPECT_EQ(bad->code(), -1);
    EXPECT_EQ(bad->text(), QStringLiteral("bad url"));
    EXPECT_EQ(provider.requests().size(), 4u);
}

TEST_F(ProposalAppliersTest, GmailModifySendsOneFormAndReadsTheCount)
{
    // When a thread is given, the ids are left out of the request: "ignored" must not appear in
    // the body.
    auto thread = archive({QStringLiteral("ignored")}, QStringLiteral("t-1"));
    EXPECT_EQ(run(appliers.applyGmailModify(thread)), ApplyOutcome::applied());
    EXPECT_EQ(thread.modifiedCount, 1);
    auto messages = archive({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // An error left from an earlier attempt has to be gone after a success, so that an applied
    // proposal doesn't go on showing it.
    messages.errorMessage = QStringLiteral("earlier failure");
    EXPECT_EQ(run(appliers.applyGmailModify(messages)), ApplyOutcome::applied());
    EXPECT_EQ(messages.status, ProposalStatus::applied);
    EXPECT_FALSE(messages.errorMessage);
    // The count feeds the label, so 3 becomes "Archived 3".
    EXPECT_EQ(messages.modifiedCount, 3);
    EXPECT_EQ(GmailModifyPlan::appliedLabel(messages.action, messages.modifiedCount), QStringLiteral("Archived 3"));

    const auto requests = seen("/integrations/google/gmail-modify");
    ASSERT_EQ(requests.size(), 2u);
    // Bodies are compared as exact text, so this also fixes the key order and the absence of empty
    // fields.
    EXPECT_EQ(requests[0].body, R"({"action":"archive","thread_id":"t-1"})");
    EXPECT_EQ(requests[1].body, R"({"action":"archive","message_ids":["a","b","c"]})");
    EXPECT_EQ(requests[1].headers.find("Authorization")->second, "Bearer id-1");
    EXPECT_EQ(requests[1].headers.find("Content-Type")->second, "application/json");
}

TEST_F(ProposalAppliersTest, GmailAndLinearAnswerTables)
{
    struct Row
    {
        const char *name;
        devbackend::ScriptedAnswer answer;
        ApplyOutcome gmail;
        ApplyOutcome linear;
    };
    // The same answer goes to both services because they share the classification but not the
    // wording. A 200 whose body isn't JSON counts as a failure: a sign-in page may have answered,
    // and reporting success would claim a change that nothing confirms.
    const std::vector<Row> rows{
        {"2xx not JSON",
         {200, "done"},
         ApplyOutcome::failed(
             "Couldn't change the messages in Gmail. Something on the network answered instead of the server (a Wi-Fi "
             "sign-in page or a proxy), so nothing confirms it — check your connection, then try again."),
         ApplyOutcome::failed(
             "Couldn't create the issue in Linear. Something on the network answered instead of the server (a Wi-Fi "
             "sign-in page or a proxy), so nothing confirms it — check your connection, then try again.")},
        {"403",
         {403, "{}"},
         ApplyOutcome::failed("Gmail rejected the token. Reconnect Google in the dashboard."),
         ApplyOutcome::failed("Linear rejected the token. Reconnect Linear in Settings.")},
        {"404",
         {404, "{}"},
         ApplyOutcome::failed("Google isn't connected \u2014 connect Gmail in Settings."),
         ApplyOutcome::failed("Linear isn't connected \u2014 connect Linear in Settings.")},
        {"429",
         {429, "{}"},
         ApplyOutcome::failed("Too many Gmail actions \u2014 try again in a minute."),
         ApplyOutcome::failed("Too many Linear actions \u2014 try again in a minute.")},
        {"500",
         {500, "{}"},
         ApplyOutcome::failed(
             "Couldn't change the messages in Gmail. The server had a problem — try again in a moment."),
         ApplyOutcome::failed(
             "Couldn't create the issue in Linear. The server had a problem — try again in a moment.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        script("POST", "/integrations/google/gmail-modify", {row.answer});
        script("POST", "/integrations/linear/create-issue", {row.answer});
        auto gmail = archive({QStringLiteral("a")});
        // Seeded with a value so that a cleared count and an untouched one can be told apart. The
        // rows expect failures, so 9 must still be there afterwards.
        gmail.modifiedCount = 9;
        EXPECT_EQ(run(appliers.applyGmailModify(gmail)), row.gmail);
        EXPECT_EQ(gmail.errorMessage, row.gmail.isApplied() ? std::nullopt : std::optional<QString>(row.gmail.text));
        EXPECT_EQ(gmail.status, row.gmail.isApplied() ? ProposalStatus::applied : ProposalStatus::failed);
        // A success without a readable count clears it; a failure keeps what was there.
        EXPECT_EQ(gmail.modifiedCount, row.gmail.isApplied() ? std::nullopt : std::optional<qint64>(9));
        auto linear = issue();
        EXPECT_EQ(run(appliers.applyLinearIssue(linear)), row.linear);
        EXPECT_FALSE(linear.issueIdentifier);
    }
    // A 201 is a success too, and the issue's identifier and address are copied from the answer
    // into the payload.
    script("POST", "/integrations/linear/create-issue",
           {{201, R"({"ok":true,"issue":{"identifier":"ENG-7","url":"https://l/ENG-7"}})"}});
    auto created = issue();
    EXPECT_EQ(run(appliers.applyLinearIssue(created)), ApplyOutcome::applied());
    EXPECT_EQ(created.issueIdentifier, QStringLiteral("ENG-7"));
    EXPECT_EQ(created.issueUrl, QStringLiteral("https://l/ENG-7"));
    // The payload's account_key travels under the name "account".
    EXPECT_EQ(seen("/integrations/linear/create-issue").back().body,
              R"({"account":"0123456789abcdef","team_id":"0123abcd","title":"Fix it"})");

    // Both bases are empty after cleaning, so the call fails before any request; the equal counts
    // before and after show that. The error is still written into the payload, like one from a
    // server.
    ProposalAppliers unconfigured(QStringLiteral("REPLACE_ME"), QString());
    const size_t before = backend.requests().size();
    auto gmail = archive({QStringLiteral("a")});
    EXPECT_EQ(run(unconfigured.applyGmailModify(gmail)), ApplyOutcome::failed("Ondi isn't deployed yet."));
    EXPECT_EQ(gmail.errorMessage, QStringLiteral("Ondi isn't deployed yet."));
    EXPECT_EQ(backend.requests().size(), before);
}

TEST_F(ProposalAppliersTest, IdentityTokenRenewalAndExpiry)
{
    // Two renewals are allowed and they hand out id-2 and then id-3; the write below uses up the
    // first and the connect call the second.
    tokens.provider.refreshResults = {true, true};
    tokens.provider.refreshedTokens
        = {{QStringLiteral("id-2"), QStringLiteral("a-2")}, {QStringLiteral("id-3"), QStringLiteral("a-3")}};
    // 401, renewal, 403 policy block: only the answer after the renewal reaches the observer.
    script("POST", "/v1/integrations/write", {{401, R"({"error":"policy_blocked"})"}, {200, "{}"}});
    // The 401 carries a policy_blocked body, yet the recorder must stay clear, since that answer
    // is replaced by the one to the repeated request. If the first answer were recorded, a write
    // that succeeded would also be reported as blocked.
    const PolicyContext context = PolicyContext::fresh();
    auto renewed = write(std::nullopt);
    EXPECT_EQ(run(appliers.applyIntegrationWrite(renewed, context)).outcome, ApplyOutcome::applied());
    EXPECT_FALSE(context.recorder()->blocked());
    // The repeated request has to carry the renewed token; sending the old one again would just
    // earn another 401.
    EXPECT_EQ(seen("/v1/integrations/write").back().headers.find("Authorization")->second, "Bearer id-2");

    // A second 401 after the renewal ends the attempt: there is no further renewal, the session is
    // marked expired once and the user is asked to sign in.
    script("POST", "/v1/integrations/connect", {{401, "{}"}, {401, "{}"}});
    auto connect = connection();
    EXPECT_EQ(run(appliers.applyConnectIntegration(connect, QStringLiteral("s3cret"))),
              ApplyOutcome::failed("Sign in to Ondi first."));
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 1);
}

TEST_F(ProposalAppliersTest, ConnectSendsTheSecretOnlyInItsRequest)
{
    // Must exist before the call, or messages logged while connecting would be missed.
    AllLogs logs;
    auto payload = connection();
    payload.objective = QStringLiteral("Track orders");
    const QString secret = QStringLiteral("sk-live-very-secret");
    EXPECT_EQ(run(appliers.applyConnectIntegration(payload, secret)), ApplyOutcome::applied());
    EXPECT_EQ(payload.status, ProposalStatus::applied);
    const QJsonObject sent = jsonOf(seen("/v1/integrations/connect").back().body);
    // Comparing the whole object means that an extra field fails as well as a missing one. Fields
    // without a value are left out of the request.
    EXPECT_EQ(sent,
              (QJsonObject{{"connection_id", "acme"},
                           {"name", "Acme"},
                           {"host", "api.acme.example"},
                           {"auth_kind", "header"},
                           {"auth_name", "X-Key"},
                           {"auth_template", "{secret}"},
                           {"secret", secret},
                           {"objective", "Track orders"}}));
    // The secret may appear in the request and nowhere else: not in the encoded payload, which
    // would keep it, and not in any log line captured so far.
    EXPECT_FALSE(JsonEncoder::plain().encode(payload).contains(secret.toUtf8()));
    for (const QString &line : logs.lines())
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();

    // One 404 is scripted, so the first disconnect fails and the second gets the backend's
    // ordinary answer. The failure is worded for the user instead of showing the status.
    script("DELETE", "/v1/integrations/connect", {{404, "{}"}});
    EXPECT_EQ(run(appliers.disconnectIntegration(QStringLiteral("acme"))),
              ApplyOutcome::failed("Couldn't save. The server couldn't find it — it may have been deleted."));
    EXPECT_EQ(seen("/v1/integrations/connect").back().body, R"({"connection_id":"acme"})");
    EXPECT_EQ(run(appliers.disconnectIntegration(QStringLiteral("acme"))), ApplyOutcome::applied());
}

TEST_F(ProposalAppliersTest, WriteBodiesAndAnswers)
{
    struct Row
    {
        const char *name;
        std::optional<QString> bodyJson;
        devbackend::ScriptedAnswer answer;
        // Empty when the row expects that no request goes out.
        std::string sent;
        ApplyOutcome outcome;
        // What the payload holds afterwards. It starts at 77, so 77 here means that the call must
        // leave the field alone, as the failing rows do.
        std::optional<qint64> responseStatus;
        std::optional<QString> responseBody;
    };
    // Longer than the part of an answer that is kept: 10000 characters come in and the first 6000
    // are returned.
    const std::string big(10000, 'r');
    const QString invalidBody = QStringLiteral("The write's body isn't valid JSON.");
    const std::string failureBody = std::string(160, 'e') + "TAIL";
    // The body must be a JSON object or array and is embedded as JSON, not as a quoted string. A
    // bare string is valid JSON but is refused before sending, like broken text. An empty answer,
    // as with the 201, gives no response body rather than an empty one.
    const std::vector<Row> rows{
        {"object body",
         QStringLiteral(R"({"n":1})"),
         {200, "ok"},
         R"({"body":{"n":1},"connection":"acme","method":"POST","path":"/v1/items"})",
         ApplyOutcome::applied(),
         200,
         QStringLiteral("ok")},
        {"an array body",
         QStringLiteral(R"([1,2])"),
         {201, ""},
         R"({"body":[1,2],"connection":"acme","method":"POST","path":"/v1/items"})",
         ApplyOutcome::applied(),
         201,
         std::nullopt},
        {"no body, a long answer",
         std::nullopt,
         {200, big},
         R"({"connection":"acme","method":"POST","path":"/v1/items"})",
         ApplyOutcome::applied(),
         200,
         QString(6000, QLatin1Char('r'))},
        {"a bare string sends nothing",
         QStringLiteral(R"("text")"),
         {},
         {},
         ApplyOutcome::failed(invalidBody),
         77,
         std::nullopt},
        {"not JSON sends nothing",
         QStringLiteral("{oops"),
         {},
         {},
         ApplyOutcome::failed(invalidBody),
         77,
         std::nullopt},
        {"500",
         std::nullopt,
         {500, failureBody},
         R"({"connection":"acme","method":"POST","path":"/v1/items"})",
         ApplyOutcome::failed(QStringLiteral("The integration had a problem — try again in a moment.")),
         77,
         std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const bool sends = !row.sent.empty();
        if (sends)
            script("POST", "/v1/integrations/write", {row.answer});
        // The recorded requests pile up over the rows, so the test compares the growth and not the
        // total.
        const std::size_t before = seen("/v1/integrations/write").size();
        auto payload = write(row.bodyJson);
        payload.responseStatus = 77;
        const auto result = run(appliers.applyIntegrationWrite(payload));
        // Stops on a mismatch, because the last recorded request would otherwise belong to an
        // earlier row, or not exist.
        ASSERT_EQ(seen("/v1/integrations/write").size(), before + (sends ? 1 : 0));
        if (sends)
            EXPECT_EQ(seen("/v1/integrations/write").back().body, row.sent);
        else
            EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.responseBody, row.responseBody);
        EXPECT_EQ(payload.responseStatus, row.responseStatus);
    }
}

// Everything it needs comes as parameters, so no lambda has to outlive the statement that calls it.
QCoro::Task<bool> appliedWrite(ProposalAppliers &appliers, IntegrationWritePayload &payload, PolicyContext context)
{
    // The appliers and the payload are references and must outlive the task; the callers wait for
    // it while both are still in scope. The context is taken by value and so lives in the
    // coroutine's own frame.
    const auto result = co_await appliers.applyIntegrationWrite(payload, context);
    co_return result.outcome.isApplied();
}

TEST_F(ProposalAppliersTest, AWriteBlockedByPolicyStaysInItsOwnScopeAndRefetches)
{
    // Just one 403 is scripted, so the blocked write has to run first; the second gets an ordinary
    // answer.
    script("POST", "/v1/integrations/write", {{403, R"({"error":"policy_blocked","capability":"integration_write"})"}});
    const int fetchesBefore = policyFetches;
    auto blocked = write(std::nullopt);
    auto allowed = write(std::nullopt);
    // PolicyScope::run supplies the context as the last argument. std::ref is needed because
    // bind_front copies what it is given, and the error message would then land in a copy of the
    // payload.
    const auto scoped
        = test::waitForTask(PolicyScope::run(std::bind_front(&appliedWrite, std::ref(appliers), std::ref(blocked))));
    // A second scope in the same process: the block recorded by the first one must not show up
    // here.
    const auto other
        = test::waitForTask(PolicyScope::run(std::bind_front(&appliedWrite, std::ref(appliers), std::ref(allowed))));
    EXPECT_FALSE(scoped.value);
    // Stops if nothing was recorded, since the next line reads through the optional.
    ASSERT_TRUE(scoped.blocked);
    EXPECT_EQ(scoped.blocked->capability, QStringLiteral("integration_write"));
    EXPECT_EQ(blocked.errorMessage,
              QStringLiteral("The integration didn't allow this — check the account's permissions."));
    EXPECT_TRUE(other.value);
    EXPECT_FALSE(other.blocked);
    // Lets events still waiting in the queue run, so that a policy fetch started through the event
    // loop is counted. The check asks for more fetches than before, not for an exact number.
    QCoreApplication::processEvents();
    EXPECT_GT(policyFetches, fetchesBefore);
}

TEST_F(ProposalAppliersTest, CronCreatesOrUpdates)
{
    CronProposalPayload created(QStringLiteral("Digest"), QStringLiteral("0 8 * * *"), QStringLiteral("Summarise"),
                                QStringLiteral("Europe/Paris"), ProposalStatus::pending);
    // Without a target job the proposal creates one, switched on from the start, and keeps the id
    // from the answer.
    EXPECT_EQ(run(appliers.applyCron(created)), ApplyOutcome::applied());
    EXPECT_EQ(created.jobId, QStringLiteral("job-1"));
    EXPECT_EQ(jsonOf(seen("/v1/internal/cron-job").back().body),
              (QJsonObject{{"action", "create"},
                           {"name", "Digest"},
                           {"cron_expr", "0 8 * * *"},
                           {"timezone", "Europe/Paris"},
                           {"prompt", "Summarise"},
                           {"enabled", true}}));

    CronProposalPayload updated = created;
    // Cleared so that the id found after the update must come from that call and not from the
    // copied payload.
    updated.jobId.reset();
    // The target id alone turns the request into an update. The update sends no "enabled", so it
    // makes no statement about whether the job is switched on.
    updated.targetJobId = QStringLiteral("job-1");
    EXPECT_EQ(run(appliers.applyCron(updated)), ApplyOutcome::applied());
    EXPECT_EQ(updated.jobId, QStringLiteral("job-1"));
    EXPECT_EQ(jsonOf(seen("/v1/internal/cron-job").back().body),
              (QJsonObject{{"action", "update"},
                           {"job_id", "job-1"},
                           {"name", "Digest"},
                           {"cron_expr", "0 8 * * *"},
                           {"timezone", "Europe/Paris"},
                           {"prompt", "Summarise"}}));
}

// The card shows what went wrong in words; the log keeps the client's own description.
TEST_F(ProposalAppliersTest, CronFailureIsWordedAndItsCauseLogged)
{
    struct Row
    {
        const char *name;
        int status;
        std::string answer;
        // When this or signedIn is false, the call fails without using the scripted answer, so
        // status and answer don't matter in those rows.
        bool configured;
        bool signedIn;
        QString shown;
        QString logged;
    };
    // A 200 without a job id is a failure, since there would be no id to store. The signed-out row
    // has to stay last: it removes the identity token, which isn't put back for a later row.
    const Row rows[] = {
        {"no job id", 200, "{}", true, true,
         QStringLiteral("Couldn't save: The server gave an answer Ondi couldn't read — try again."),
         QStringLiteral("Decode failed: missing job_id")},
        {"server down", 500, "down", true, true,
         QStringLiteral("Couldn't save: The server had a problem — try again in a moment."),
         QStringLiteral("HTTP 500: down")},
        {"not configured", 200, "{}", false, true,
         QStringLiteral("Couldn't save: Ondi isn't set up to reach its server yet — finish setup, then try again."),
         QStringLiteral("API base URL not configured")},
        {"signed out", 200, "{}", true, false,
         QStringLiteral("Couldn't save: You're signed out — sign in again to continue."),
         QStringLiteral("Not signed in")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        script("POST", "/v1/internal/cron-job", {{row.status, row.answer}});
        if (!row.signedIn)
            tokens.provider.idToken.reset();
        // Built anew for each row, because the base is fixed at construction. A placeholder in the
        // second base is enough to make the cron client unconfigured.
        ProposalAppliers target(base(), row.configured ? base() : QStringLiteral("https://REPLACE_ME"));
        CronProposalPayload payload(QStringLiteral("Digest"), QStringLiteral("0 8 * * *"), QStringLiteral("Summarise"),
                                    QStringLiteral("Europe/Paris"), ProposalStatus::pending);
        // Starts before the call and listens to one category, so the check below also proves that
        // the cause is logged exactly once there.
        const test::LogCapture log("com.quillstead.cron-plugin");
        EXPECT_EQ(run(target.applyCron(payload)), ApplyOutcome::failed(row.shown));
        EXPECT_EQ(payload.errorMessage, row.shown);
        EXPECT_FALSE(payload.jobId);
        EXPECT_EQ(log.messages(), QStringList{QStringLiteral("create cron failed: ") + row.logged});
    }
}

} // namespace
