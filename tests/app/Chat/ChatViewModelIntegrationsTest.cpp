/*
 * Puts connect and write cards for an integration through `proposals().apply` and checks what they
 * leave behind. A test loads a card under a fixed id, may script the backend's answer, waits for
 * the task and compares the returned status and the card's payload. A success is expected to
 * resume the chat, which `resumes()` reports as pairs of thread id and text. These pairs pile up
 * over the rows of a table, so tests look at the last pair or at the growth of the list. Texts are
 * compared in full, so a change of wording has to be made here too.
 */
#include "tests/app/Chat/ProposalFlowsFixture.h"
#include "tools/devbackend/IntegrationRoutes.h"

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Expected when the card has no usable objective: two rows below use it, one with a blank
// objective and one with none.
const QString connectedNoObjective = QStringLiteral(
    "Acme CRM is connected now. Don't stop here — continue with whatever you said you'd do next now that it's live, "
    "taking the action right away. If you genuinely need something from me first, ask me the next question "
    "instead.\n\nOnce the work is done, if it's something I'll want again, save ONE reusable helper "
    "(<save_skill_offer>) — check whether you already saved a helper for this workflow first and never save a "
    "near-duplicate — and offer to schedule it (<cron>) if it should recur — turning this into a repeatable helper "
    "is usually the point.");
// Begins with a blank line because it is appended directly to the sentence that ends in the card's
// summary. The section with the response body, if there is one, comes after it.
const QString writeTail = QStringLiteral(
    "\n\nDon't stop here — pick up where you left off: use this result to take the next step or finish what I asked, "
    "acting right away. The response body below is the source of truth — HTTP success only means the request "
    "landed. Before telling me something is live, done, or enabled, verify the body actually says so (state flags "
    "like \"active\"/\"enabled\", the fields you set); if it doesn't, fix that first or tell me plainly what state "
    "it's really in. Only come back to me if you hit a real decision or are missing something.\n\nOnce the WHOLE task "
    "is done: if it's something I'll want again, save ONE reusable helper (<save_skill_offer>) — check whether you "
    "already saved a helper for this workflow first and never save a near-duplicate — and offer to schedule it "
    "(<cron>) if it should recur.");

// Leaves the status and the error at their defaults, so a test can call this again to get a fresh
// copy and set on it just the fields it expects to change.
ConnectIntegrationPayload connectCard(std::optional<QString> objective)
{
    ConnectIntegrationPayload payload;
    payload.connectionId = QStringLiteral("acme");
    payload.name = QStringLiteral("Acme CRM");
    payload.host = QStringLiteral("api.acme.test");
    payload.authKind = QStringLiteral("header");
    payload.authName = QStringLiteral("X-Api-Key");
    payload.authTemplate = QStringLiteral("{key}");
    payload.objective = std::move(objective);
    return payload;
}

// Without a `connectionName` the resume text has to fall back to the connection id, "acme".
IntegrationWritePayload writeCard(std::optional<QString> connectionName)
{
    IntegrationWritePayload payload;
    payload.connection = QStringLiteral("acme");
    payload.connectionName = std::move(connectionName);
    payload.method = QStringLiteral("POST");
    payload.path = QStringLiteral("/v1/deals");
    payload.summary = QStringLiteral("Create the deal");
    payload.bodyJson = QStringLiteral(R"({"name":"Deal"})");
    return payload;
}

class Integrations : public ProposalFlowsTest
{
protected:
    Integrations()
    {
        // Set before a test body runs, so no notice raised by an `apply` is missed. The callback
        // keeps `this` and is therefore usable only as long as the fixture lives.
        vm().proposals().onPolicyNotice = [this](QString text) { notices.append(text); };
    }

    void script(const std::string &path, std::vector<devbackend::ScriptedAnswer> answers)
    {
        devbackend::scriptIntegrationAnswers(harness.backend, "POST", path, std::move(answers));
    }

    // Grows with each policy notice. A test with several rows has to clear it before it counts.
    QStringList notices;
};

TEST_F(Integrations, AConnectStoresTheKeyAndResumesWithTheObjectiveWhenThereIsOne)
{
    struct Row
    {
        const char *name;
        std::optional<QString> objective;
        QString threadId;
        // The thread that is resumed and the text sent to it. The thread can differ from the
        // card's own, as in the last row.
        std::pair<QString, QString> resume;
    };
    // The first objective has spaces and a line break around it and must appear trimmed, as "sync
    // my deals". Three blanks trim to nothing and count as no objective. Thread "gone" does not
    // exist, so the resume goes to the assistant thread instead.
    const Row rows[] = {
        {"with objective",
         QStringLiteral("  sync my deals \n"),
         QStringLiteral("t1"),
         {QStringLiteral("t1"),
          QStringLiteral("Acme CRM is connected now. Pick up the build where we left off and finish it: sync my deals"
                         "\n\nUse the connection to do the work, ask me only if you're missing something, then save it "
                         "as a reusable helper — and schedule it if it should recur.")}},
        {"blank objective", QStringLiteral("   "), QStringLiteral("t1"), {QStringLiteral("t1"), connectedNoObjective}},
        {"the card's thread was deleted",
         std::nullopt,
         QStringLiteral("gone"),
         {ChatSession::assistantId, connectedNoObjective}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        load({card(QStringLiteral("c1"), MessageKind::connectIntegration, connectCard(row.objective), row.threadId)});
        // Without this the second row would count the first row's connect request as well and see
        // 2 instead of 1.
        harness.backend.clearRequests();
        EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("c1"), ProposalApproval::user,
                                                     {.secret = QStringLiteral("sk-123")})),
                  ProposalStatus::applied);
        EXPECT_EQ(shownPayload<ConnectIntegrationPayload>(QStringLiteral("c1")).status, ProposalStatus::applied);
        EXPECT_EQ(harness.requestsTo("POST", "/v1/integrations/connect"), 1);
        // An assertion, because `back()` on an empty list is undefined. Each row expects another
        // pair than the row before it, so a resume that fails to come is noticed even though older
        // pairs are still in the list.
        ASSERT_FALSE(resumes().isEmpty());
        EXPECT_EQ(resumes().back(), row.resume);
    }
}

TEST_F(Integrations, AConnectThatFailsKeepsTheClientsTextAndDoesNotResume)
{
    load({card(QStringLiteral("c1"), MessageKind::connectIntegration, connectCard(std::nullopt))});
    script("/v1/integrations/connect", {{400, "{}"}});
    EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("c1"), ProposalApproval::user,
                                                 {.secret = QStringLiteral("sk-123")})),
              ProposalStatus::failed);
    // The whole payload is compared, so a failed attempt may change the status and the error text
    // and nothing else. The text is the client's own; the "{}" of the 400 answer does not show up
    // in it.
    ConnectIntegrationPayload expected = connectCard(std::nullopt);
    expected.status = ProposalStatus::failed;
    expected.errorMessage
        = QStringLiteral("Couldn't save. The server didn't accept the request — check the details and try again.");
    EXPECT_EQ(storedPayload<ConnectIntegrationPayload>(QStringLiteral("c1")), expected);
    EXPECT_TRUE(resumes().isEmpty());
}

TEST_F(Integrations, WriteOutcomes)
{
    // Three runs of different letters show which part is cut. Of 2500 characters the first 1500
    // (a) and the last 500 (z) stay, and the 500 in between (m) are reported as omitted.
    const QString body2500
        = QString(1500, QLatin1Char('a')) + QString(500, QLatin1Char('m')) + QString(500, QLatin1Char('z'));
    struct Row
    {
        const char *name;
        std::optional<QString> connectionName;
        devbackend::ScriptedAnswer answer;
        ProposalStatus status;
        std::optional<QString> error;
        std::optional<qint64> responseStatus;
        std::optional<QString> resume;
    };
    // A success resumes with the HTTP status in the text, and the 204 with its empty body gets no
    // "returned" section. Both failures keep the response status on the card but do not resume.
    // The 403 with `policy_blocked` has its own error text, apart from the general one used for
    // the 422.
    const Row rows[] = {
        {"named connection, short body",
         QStringLiteral("Acme CRM"),
         {201, R"({"id":7})"},
         ProposalStatus::applied,
         std::nullopt,
         201,
         QStringLiteral("Your approved action was accepted (Acme CRM, HTTP 201): Create the deal") + writeTail
             + QStringLiteral("\n\nHere's what it returned:\n{\"id\":7}")},
        {"no name uses the connection id, no body no section",
         std::nullopt,
         {204, ""},
         ProposalStatus::applied,
         std::nullopt,
         204,
         QStringLiteral("Your approved action was accepted (acme, HTTP 204): Create the deal") + writeTail},
        {"a long body is compacted",
         std::nullopt,
         {200, body2500.toStdString()},
         ProposalStatus::applied,
         std::nullopt,
         200,
         QStringLiteral("Your approved action was accepted (acme, HTTP 200): Create the deal") + writeTail
             + QStringLiteral("\n\nHere's what it returned:\n") + QString(1500, QLatin1Char('a'))
             + QStringLiteral("\n… [500 chars omitted] …\n") + QString(500, QLatin1Char('z'))},
        {"an error status is kept",
         std::nullopt,
         {422, R"({"error":"bad"})"},
         ProposalStatus::failed,
         QStringLiteral("The integration didn't accept the request — check the details and try again."),
         422,
         std::nullopt},
        {"organisation policy",
         std::nullopt,
         {403, R"({"error":"policy_blocked"})"},
         ProposalStatus::failed,
         QStringLiteral("Your organization has turned this off."),
         403,
         std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        load({card(QStringLiteral("w1"), MessageKind::integrationWrite, writeCard(row.connectionName))});
        notices.clear();
        script("/v1/integrations/write", {row.answer});
        // Taken before the approval, since resumes of earlier rows are still in the list.
        const qsizetype before = resumes().size();

        EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("w1"), ProposalApproval::user)), row.status);
        IntegrationWritePayload expected = writeCard(row.connectionName);
        expected.status = row.status;
        expected.errorMessage = row.error;
        expected.responseStatus = row.responseStatus;
        // What the user sees and what the store holds must agree, for failures as well as
        // successes.
        EXPECT_EQ(shownPayload<IntegrationWritePayload>(QStringLiteral("w1")), expected);
        EXPECT_EQ(storedPayload<IntegrationWritePayload>(QStringLiteral("w1")), expected);
        // Only the policy row answers with 403, so it is the one row that raises a notice.
        EXPECT_EQ(notices.size(), row.answer.status == 403 ? 1 : 0);
        if (row.resume) {
            ASSERT_EQ(resumes().size(), before + 1);
            EXPECT_EQ(resumes().back(), std::make_pair(QStringLiteral("t1"), *row.resume));
        } else {
            EXPECT_EQ(resumes().size(), before);
        }
    }
    // Checked once after the loop, so it covers the applied rows as well as the failed ones.
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("proposal_approved")).isEmpty());
}

TEST_F(Integrations, ASecondApprovalWhileTheWriteRunsDoesNothing)
{
    load({card(QStringLiteral("w1"), MessageKind::integrationWrite, writeCard(std::nullopt))});
    // Kept without waiting for it. A QCoro task starts running when it is called, so this approval
    // is already under way when the next one comes in.
    QCoro::Task<ProposalStatus> first = vm().proposals().apply(QStringLiteral("w1"), ProposalApproval::user);
    // Returns the running state at once instead of starting a second write.
    EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("w1"), ProposalApproval::user)),
              ProposalStatus::executing);
    EXPECT_EQ(waitForTask(std::move(first)), ProposalStatus::applied);
    // An approval after the end reports the final status and again sends nothing, which is why
    // three calls make one request.
    EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("w1"), ProposalApproval::user)),
              ProposalStatus::applied);
    EXPECT_EQ(harness.requestsTo("POST", "/v1/integrations/write"), 1);
}

} // namespace
