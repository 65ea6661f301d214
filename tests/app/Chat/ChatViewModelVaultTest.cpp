/*
 * Drives login saves from a chat card through the view model's proposals object against a scripted
 * backend, then checks what was sent, shown, stored and recorded. The fixture loads one pending
 * card before each test, and most tests go through save(), which waits for the task to end and
 * returns its status. Card state carries over from one save to the next within a test, so loops
 * that need a pending card load it again. Request bodies are read back from the backend's own log
 * rather than from the client.
 */
#include "core/Actions/Integrations/VaultClient.h"
#include "tests/app/Chat/ProposalFlowsFixture.h"
#include "tools/devbackend/VaultRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Compared as a whole string with the message sent after a save, so a change of wording in the app
// has to be repeated here.
const QString savedResume = QStringLiteral("Saved a login for example.com — try again now.");

// Also builds the expected payloads, so a test that changes just the status and error also proves
// that site, reason and username survive the save.
VaultRequestProposalPayload vaultCard(ProposalStatus status = ProposalStatus::pending)
{
    return VaultRequestProposalPayload(QStringLiteral("example.com"), QStringLiteral("to check the order"),
                                       QStringLiteral("mia"), status);
}

class VaultRequests : public ProposalFlowsTest
{
protected:
    const QString id = QStringLiteral("v1");

    VaultRequests()
    {
        load({card(id, MessageKind::vaultRequestProposal, vaultCard())});
        vm().proposals().onPolicyNotice = [this](QString text) { notices.append(text); };
    }
    // Blocks until the task finishes, so it can't be used to observe the executing state of its
    // own save. The password is always pw-1, which the expected bodies rely on.
    ProposalStatus save(const QString &username = QStringLiteral("mia"), std::optional<QString> totp = std::nullopt)
    {
        return waitForTask(vm().proposals().apply(
            id, ProposalApproval::user,
            {.username = username, .password = QStringLiteral("pw-1"), .totpSecret = std::move(totp)}));
    }
    // Other traffic is filtered out by method and path. A body that isn't a JSON object turns into
    // an empty object and still counts, so size() is the number of save requests.
    QList<QJsonObject> vaultBodies() const
    {
        QList<QJsonObject> bodies;
        for (const auto &seen : harness.backend.requests()) {
            if (seen.method == "POST" && seen.path == "/chat/vault")
                bodies.append(QJsonDocument::fromJson(QByteArray::fromStdString(seen.body)).object());
        }
        return bodies;
    }

    QStringList notices;
};

// An absent key and an empty key both leave totp_secret out of the body, while an empty username
// is still sent as an empty string.
TEST_F(VaultRequests, TheRequestCarriesTheLoginAndAOneTimeKeyOnlyWhenGiven)
{
    struct Row
    {
        const char *name;
        QString username;
        std::optional<QString> totp;
        QJsonObject body;
    };
    const QJsonObject base{{"site", "example.com"}, {"username", "mia"}, {"password", "pw-1"}};
    QJsonObject withKey = base;
    withKey.insert(QStringLiteral("totp_secret"), QStringLiteral("JBSWY3DP"));
    QJsonObject emptyUser = base;
    emptyUser.insert(QStringLiteral("username"), QString());
    const Row rows[] = {
        {"no key", QStringLiteral("mia"), std::nullopt, base},
        {"empty key", QStringLiteral("mia"), QString(), base},
        {"a key", QStringLiteral("mia"), QStringLiteral("JBSWY3DP"), withKey},
        {"empty username still sent", QString(), std::nullopt, emptyUser},
    };
    for (const Row &row : rows) {
        // The previous row left the card applied, and saving an applied card sends nothing, so
        // each row needs a fresh pending card.
        load({card(id, MessageKind::vaultRequestProposal, vaultCard())});
        harness.backend.clearRequests();
        EXPECT_EQ(save(row.username, row.totp), ProposalStatus::applied) << row.name;
        // Comparing the whole list checks that exactly one request was sent and that it has no
        // extra fields.
        EXPECT_EQ(vaultBodies(), QList<QJsonObject>{row.body}) << row.name;
    }
}

TEST_F(VaultRequests, OutcomesOfTheSave)
{
    struct Row
    {
        const char *name;
        // When absent, nothing is scripted and the backend gives its usual answer, which the first
        // row expects to be a success.
        std::optional<devbackend::ScriptedAnswer> answer;
        ProposalStatus status;
        std::optional<QString> error;
        bool resumed;
        std::optional<bool> policyBlockedEvent; // the analytics event, when one is recorded
    };
    const Row rows[] = {
        {"saved", std::nullopt, ProposalStatus::applied, std::nullopt, true, false},
        {"server error", devbackend::ScriptedAnswer{500, R"({"error":"boom"})"}, ProposalStatus::failed,
         QStringLiteral("The vault had a problem — try again in a moment."), false, std::nullopt},
        {"organisation policy", devbackend::ScriptedAnswer{403, R"({"error":"policy_blocked"})"},
         ProposalStatus::failed, QStringLiteral("Your organization has turned this off."), false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScopedRecordingAnalytics events;
        load({card(id, MessageKind::vaultRequestProposal, vaultCard())});
        notices.clear();
        // Starting on t2 gives the t1 checks below their meaning: a successful save must send its
        // message to t1 and switch there, not stay on the open thread.
        vm().setCurrentThreadId(QStringLiteral("t2"));
        if (row.answer)
            devbackend::scriptVaultAnswers(harness.backend, {*row.answer});

        EXPECT_EQ(save(), row.status);
        VaultRequestProposalPayload expected = vaultCard(row.status);
        expected.errorMessage = row.error;
        EXPECT_EQ(shownPayload<VaultRequestProposalPayload>(id), expected);
        EXPECT_EQ(storedPayload<VaultRequestProposalPayload>(id), expected);
        // Comparing the optional with true puts both false and absent on the side with no notice,
        // so only the policy row expects one.
        EXPECT_EQ(notices,
                  row.policyBlockedEvent == true ? QStringList{QStringLiteral("Your organization has turned this off.")}
                                                 : QStringList{});
        const QList<RecordingAnalyticsSink::Event> approved = events.sink->named(QStringLiteral("proposal_approved"));
        // This tests whether the optional has a value, not what the value is: the saved row holds
        // false and expects one event, while the server error row holds nothing and expects none.
        EXPECT_EQ(approved.size(), row.policyBlockedEvent ? 1 : 0);
        if (row.policyBlockedEvent && !approved.isEmpty()) {
            EXPECT_EQ(approved[0].properties.value(QStringLiteral("approval")), QStringLiteral("user"));
            EXPECT_EQ(approved[0].properties.value(QStringLiteral("policy_blocked")), *row.policyBlockedEvent);
        }
        if (row.resumed) {
            // An assert rather than an expect, because the next line indexes the list. A wrong
            // count ends the whole test, including the remaining rows.
            ASSERT_EQ(resumes().size(), 1);
            EXPECT_EQ(resumes()[0], std::make_pair(QStringLiteral("t1"), savedResume));
            EXPECT_EQ(vm().currentThreadId(), QStringLiteral("t1"));
        } else {
            // The failing rows run after the saved one, so this depends on resumes from an earlier
            // row not carrying over.
            EXPECT_TRUE(resumes().isEmpty());
        }
    }
}

TEST_F(VaultRequests, ClientFailuresBeforeAnyAnswerShowTheirText)
{
    {
        // The inner block ends the empty configuration before the second save, which must get past
        // that check to reach the missing sign-in.
        ScopedAppConfig unconfigured({});
        EXPECT_EQ(save(), ProposalStatus::failed);
    }
    EXPECT_EQ(shownPayload<VaultRequestProposalPayload>(id).errorMessage, QStringLiteral("Ondi isn't deployed yet."));
    // The card is already failed here, so this save also shows that a new failure replaces the old
    // error text.
    harness.tokens.provider.idToken.reset();
    EXPECT_EQ(save(), ProposalStatus::failed);
    EXPECT_EQ(shownPayload<VaultRequestProposalPayload>(id).errorMessage, QStringLiteral("Sign in to Ondi first."));
    EXPECT_TRUE(vaultBodies().isEmpty());
}

TEST_F(VaultRequests, ASecondSaveWhileTheFirstRunsOrAfterItSucceededSendsNothing)
{
    // Held without waiting, so the card can be inspected mid-save. The checks that follow need
    // apply() to mark the card executing, both on screen and in storage, before it first suspends.
    QCoro::Task<ProposalStatus> first = vm().proposals().apply(
        id, ProposalApproval::user, {.username = QStringLiteral("mia"), .password = QStringLiteral("pw-1")});
    EXPECT_EQ(shownPayload<VaultRequestProposalPayload>(id).status, ProposalStatus::executing);
    EXPECT_EQ(storedPayload<VaultRequestProposalPayload>(id)->status, ProposalStatus::executing);
    // A repeated save reports the card's present status instead of starting again: executing now,
    // applied once the first task is done.
    EXPECT_EQ(save(), ProposalStatus::executing);
    EXPECT_EQ(waitForTask(std::move(first)), ProposalStatus::applied);
    EXPECT_EQ(save(), ProposalStatus::applied);
    EXPECT_EQ(vaultBodies().size(), 1);
    EXPECT_EQ(resumes().size(), 1);
}

TEST_F(VaultRequests, AFailedSaveCanBeRepeated)
{
    // One scripted answer covers just the first save; the second gets the backend's usual answer
    // and succeeds.
    devbackend::scriptVaultAnswers(harness.backend, {{500, "{}"}});
    EXPECT_EQ(save(), ProposalStatus::failed);
    EXPECT_EQ(save(), ProposalStatus::applied);
    EXPECT_EQ(vaultBodies().size(), 2);
    // Success has to clear the error left by the failed attempt.
    EXPECT_FALSE(shownPayload<VaultRequestProposalPayload>(id).errorMessage);
}

TEST_F(VaultRequests, WithoutItsThreadTheResumeGoesToTheCurrentThread)
{
    // The card names a thread that can't be found, so the message falls back to the current one,
    // t2, which comes from the fixture and not from this test.
    load({card(id, MessageKind::vaultRequestProposal, vaultCard(), QStringLiteral("deleted-thread"))});
    EXPECT_EQ(save(), ProposalStatus::applied);
    EXPECT_EQ(resumes(), (QList<std::pair<QString, QString>>{{QStringLiteral("t2"), savedResume}}));
}

TEST_F(VaultRequests, UnknownOrUnreadableCardsFailWithoutARequest)
{
    ChatMessage unreadable = card(QStringLiteral("bad"), MessageKind::vaultRequestProposal, vaultCard());
    // Valid JSON, but an array where the payload has to be an object, so the card exists and still
    // can't be read.
    unreadable.payload = QByteArray("[]");
    load({unreadable});
    for (const QString &missing : {QStringLiteral("bad"), QStringLiteral("missing")}) {
        EXPECT_EQ(
            waitForTask(vm().proposals().apply(missing, ProposalApproval::user, {.password = QStringLiteral("pw")})),
            ProposalStatus::failed);
    }
    EXPECT_TRUE(vaultBodies().isEmpty());
    // The failure is only returned, not written to the card: the unreadable message must stay
    // exactly as it was loaded.
    EXPECT_EQ(vm().messages(), QList<ChatMessage>{unreadable});
}

} // namespace
