/*
 * Runs the Gmail plugin's propose and send steps against a scripted backend that stands in for the
 * Gmail, billing and booking endpoints, with tokens and contact lookups scripted as well. Tests
 * set up the fixture's backend, tokens, resolver and account list, run one step to its end, then
 * check the returned result together with what those doubles recorded. Every helper call builds a
 * new plugin, so what carries over from one call to the next lives in the fixture or in the card
 * itself. A derived fixture switches sending to the organisation route, where neither Gmail nor a
 * Google token may be touched.
 */
#include "app/Actions/GmailPlugin.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "tests/support/OrgSendBodies.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/BillingRoutes.h"
#include "tools/devbackend/BookingRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/GmailRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::GmailFailure;
using devbackend::gmailFailure;
using AccountStatus = IntegrationsStatusParsing::AccountStatus;
using test::ScriptedContactResolver;

// The two addresses serve both as account emails and as mailbox names in the backend, so accounts,
// tokens and recorded sends can be compared against one value.
const QString primary = QStringLiteral("sam@quillstead.test");
const QString second = QStringLiteral("sam.work@quillstead.test");

// Tokens by account: the primary's for none, refusals for accounts listed in `refused`.
class ScriptedGoogleTokens final : public ProviderTokenSource
{
public:
    // Each account is listed under its key and under its email with the same token, so a request
    // succeeds whichever of the two the plugin passes.
    QHash<QString, QString> tokenOf{{QStringLiteral("acct-1"), QStringLiteral("tok-primary")},
                                    {QStringLiteral("acct-2"), QStringLiteral("tok-second")},
                                    {primary, QStringLiteral("tok-primary")},
                                    {second, QStringLiteral("tok-second")}};
    // Matched against the exact string looked up: listing "acct-1" also refuses a request that
    // names no account, but not one made with the primary's email.
    QStringList refused;
    // Holds every request in order, refused ones included; nullopt stands for a request that named
    // no account.
    QList<std::optional<QString>> asked;
    // Only a record: an invalidated account keeps its entry in `tokenOf` and is served the same
    // token next time.
    QList<std::optional<QString>> invalidated;

    // Being a coroutine, it delivers the exception to whoever awaits the task, not at the point of
    // the call.
    QCoro::Task<MintedCredential> credential(std::optional<QString> account, PolicyContext) override
    {
        // Recorded before the refusal check, so an empty `asked` proves that no token was
        // requested at all, not merely that none was given out.
        asked.append(account);
        const QString key = account.value_or(QStringLiteral("acct-1"));
        if (refused.contains(key) || !tokenOf.contains(key))
            throw std::runtime_error("not connected");
        MintedCredential minted;
        minted.accessToken = tokenOf.value(key);
        co_return minted;
    }
    void invalidate(const std::optional<QString> &account) override { invalidated.append(account); }
};

// The order of use is: change the members, then call propose() or send(), then read the records.
// The records accumulate over a test, so loops either clear them or compare against a count taken
// earlier.
class GmailPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything else needs a running backend; a fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_TRUE(backend.start());
        // The token decides whose mailbox a request acts on, so a send made with tok-second is
        // recorded under `second`.
        devbackend::mapGmailToken(backend, QStringLiteral("tok-primary"), primary);
        devbackend::mapGmailToken(backend, QStringLiteral("tok-second"), second);
        // Each mailbox owns one thread, which lets a test pick the owner by thread id. An id such
        // as thread-9 belongs to neither.
        devbackend::addGmailThread(backend, second, QStringLiteral("thread-2"));
        devbackend::addGmailThread(backend, primary, QStringLiteral("thread-1"));
        defaults.store().set(UserSettingsKeys::emailFooterEnabled, false);
        resolver.answers.insert(
            QStringLiteral("Marlo"),
            ContactResolution::resolved(ScriptedContactResolver::contact(
                QStringLiteral("c-marlo"), QStringLiteral("Marlo Vance"), QStringLiteral("marlo@x.test"))));
    }

    // The lambdas capture `this` and read `accounts` and `viaBackend` when they are called, so a
    // test can change either member without touching the environment. The fixture must therefore
    // outlive any plugin built from it.
    GmailPlugin::Environment environment()
    {
        GmailPlugin::Environment env;
        env.hosts.googleApis = backend.baseUrl();
        env.contactsBase = backend.baseUrl();
        env.webBase = QStringLiteral("https://book.quillstead.test");
        env.googleAccounts = [this] { return accounts; };
        env.heldKeyLabel = [] { return QStringLiteral("F5"); };
        env.sendViaBackend = [this] { return viaBackend; };
        // Far longer than the backend normally needs; the test for a late booking view replaces it
        // with 10 ms.
        env.bookingTimeout = std::chrono::milliseconds(2000);
        return env;
    }

    GmailPlugin plugin() { return GmailPlugin(tokens, resolver, environment()); }

    // The plugin is a local, so the task has to finish inside waitForTask: a coroutine still
    // running after the return would use a destroyed object.
    PlanParseResult<EmailProposalPayload> propose(TagFields fields)
    {
        GmailPlugin gmail = plugin();
        return test::waitForTask(gmail.propose(std::move(fields)));
    }

    // Works on its own copy and returns the updated card. The caller's payload stays as it was, so
    // a test can send the same card twice and get a fresh start each time.
    EmailProposalPayload send(EmailProposalPayload payload)
    {
        GmailPlugin gmail = plugin();
        return test::waitForTask(gmail.send(std::move(payload)));
    }

    // A new message with no thread, account or idempotency key set. The display name differs from
    // the address, which is the condition for a direct send to confirm the contact.
    static EmailProposalPayload card(QString to = QStringLiteral("marlo@x.test"))
    {
        EmailProposalPayload payload;
        payload.to = {to, QStringLiteral("Marlo Vance")};
        payload.subject = QStringLiteral("Deck");
        payload.body = QStringLiteral("Here it is.");
        return payload;
    }

    // Counts all Gmail requests since the backend started, so a test that wants the cost of one
    // step subtracts the count taken before it.
    int gmailCalls() const { return int(devbackend::gmailRequestTargets(backend).size()); }

    devbackend::DevBackend backend;
    test::ScopedTempDefaults defaults;
    ScriptedGoogleTokens tokens;
    ScriptedContactResolver resolver;
    // Keys and emails match the entries in `tokenOf`, so an account picked from this list can also
    // obtain a token. The order matters for thread lookups: the primary is asked first.
    QList<AccountStatus> accounts{{QStringLiteral("acct-1"), primary, true, QStringLiteral("active")},
                                  {QStringLiteral("acct-2"), second, false, QStringLiteral("active")}};
    // False sends straight to Gmail; true hands the card to the organisation's billing endpoint.
    bool viaBackend = false;
};

TEST_F(GmailPluginTest, ProposalLinesForEveryRefusal)
{
    // Four candidates, although the expected line names three: the list in the message is cut
    // after the third.
    resolver.answers.insert(QStringLiteral("Alex"),
                            ContactResolution::needsDisambiguation(
                                {ScriptedContactResolver::contact(QStringLiteral("1"), QStringLiteral("Alex A")),
                                 ScriptedContactResolver::contact(QStringLiteral("2"), QStringLiteral("Alex B")),
                                 ScriptedContactResolver::contact(QStringLiteral("3"), QStringLiteral("Alex C")),
                                 ScriptedContactResolver::contact(QStringLiteral("4"), QStringLiteral("Alex D"))}));
    // Resolves to a contact but carries no email address, which gives a different line from a name
    // that isn't found.
    resolver.answers.insert(
        QStringLiteral("Nomail"),
        ContactResolution::resolved(ScriptedContactResolver::contact(QStringLiteral("5"), QStringLiteral("No Mail"))));
    // The contact is found, but its stored address has a line break followed by another header.
    // The address check must therefore run on what the resolver returns, not just on what the tag
    // says.
    resolver.answers.insert(
        QStringLiteral("Broken"),
        ContactResolution::resolved(ScriptedContactResolver::contact(
            QStringLiteral("6"), QStringLiteral("Broken"), QStringLiteral("b@x.test\r\nBcc: spy@evil.test"))));
    struct Row
    {
        const char *name;
        TagFields fields;
        QString line;
    };
    const QString body = QStringLiteral("Hi");
    const QList<Row> rows = {
        {"noBody", {{"to", "Marlo"}}, QStringLiteral("_\u2717 Gmail draft failed: missing message_")},
        {"ambiguousShowsThree",
         {{"to", "Alex"}, {"body", body}},
         QStringLiteral("_\u26A0 Multiple matches for Alex: Alex A, Alex B, Alex C. Be more specific._")},
        {"noAddressOnFile",
         {{"to", "Nomail"}, {"body", body}},
         QStringLiteral("_\u2717 No Mail has no email address on file_")},
        {"notFound", {{"to", "Zed"}, {"body", body}}, QStringLiteral("_\u2717 Couldn't find Zed in your contacts_")},
        {"secondCcNotFound",
         {{"to", "Marlo"}, {"cc", "Marlo,,Zed"}, {"body", body}},
         QStringLiteral("_\u2717 Couldn't find Zed in your contacts_")},
        {"toTwoAddresses",
         {{"to", "a@x.test, b@x.test"}, {"body", body}},
         QStringLiteral("_\u2717 Gmail draft failed: to isn't one email address_")},
        {"resolvedAddressInjects",
         {{"to", "Broken"}, {"body", body}},
         QStringLiteral("_\u2717 Gmail draft failed: to isn't one email address_")},
        {"ccInjects",
         {{"to", "Marlo"}, {"cc", "c@x.test\nBcc: spy@evil.test"}, {"body", body}},
         QStringLiteral("_\u2717 Gmail draft failed: cc isn't one email address_")},
        {"inReplyToTwoIds",
         {{"to", "Marlo"}, {"in_reply_to", "<a@b> <c@d>"}, {"body", body}},
         QStringLiteral("_\u2717 Gmail draft failed: in_reply_to isn't a message id_")},
    };
    for (const Row &row : rows) {
        const auto result = propose(row.fields);
        // Fatal because the next line dereferences the pointer, which is null when the proposal
        // succeeded.
        ASSERT_NE(result.errorLine(), nullptr) << row.name;
        EXPECT_EQ(*result.errorLine(), row.line) << row.name;
    }
}

TEST_F(GmailPluginTest, ProposalResolvesRecipientsAndTheSubject)
{
    // No subject is given, and the values carry stray spaces, empty cc entries and differently
    // cased flags, so the checks below cover trimming and defaults along with the lookup.
    const auto result = propose({{"to", "Marlo"},
                                 {"cc", "  ann@x.test ,, "},
                                 {"body", "  Numbers attached. More soon.  "},
                                 {"thread_id", "thread-1"},
                                 {"context", "Work"},
                                 {"recipient_unverified", "True"},
                                 {"placeholder_unfilled", "true"},
                                 {"booking_token", " tok "}});
    ASSERT_NE(result.payload(), nullptr);
    const EmailProposalPayload &payload = *result.payload();
    EXPECT_EQ(payload.to,
              (EmailProposalPayload::Recipient{QStringLiteral("marlo@x.test"), QStringLiteral("Marlo Vance")}));
    // An address typed directly becomes its own display name, and the empty entries left by the
    // extra commas vanish.
    EXPECT_EQ(payload.cc,
              (QList<EmailProposalPayload::Recipient>{{QStringLiteral("ann@x.test"), QStringLiteral("ann@x.test")}}));
    // Built from the trimmed body: "Re: " plus its first sentence without the full stop, so
    // "Numbers attached. More soon." gives "Re: Numbers attached".
    EXPECT_EQ(payload.subject, QStringLiteral("Re: Numbers attached"));
    EXPECT_EQ(payload.body, QStringLiteral("Numbers attached. More soon."));
    EXPECT_EQ(payload.context, QStringLiteral("Work"));
    // Only the exact text "true" sets a flag. "True" leaves this one unset rather than false,
    // while the lower-case value on the next flag counts.
    EXPECT_EQ(payload.recipientUnverified, std::nullopt);
    EXPECT_EQ(payload.placeholderUnfilled, true);
    EXPECT_EQ(payload.bookingToken, QStringLiteral("tok"));
    ASSERT_FALSE(resolver.resolveCalls.isEmpty());
    EXPECT_EQ(resolver.resolveCalls.first().channel, QStringLiteral("gmail"));
    EXPECT_EQ(resolver.resolveCalls.first().category, MessageCategory::work);
    // The hint is the finished subject, a space and the body. The subject was taken from the body
    // here, so the first sentence appears twice.
    EXPECT_EQ(resolver.resolveCalls.first().contextHint,
              QStringLiteral("Re: Numbers attached Numbers attached. More soon."));
    // The primary owns thread-1: probed first, found.
    EXPECT_EQ(payload.fromAccountKey, QStringLiteral("acct-1"));
    EXPECT_EQ(payload.fromAccountEmail, primary);
}

// A thread id makes the plugin ask the mailboxes in turn which one holds the thread, and the
// answer outranks the account stated in the tag.
TEST_F(GmailPluginTest, ProposalNamesTheMailboxThatOwnsTheThread)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        QList<AccountStatus> accounts;
        // Unset when the card names no account, or names an address that is not among the
        // connected ones.
        std::optional<QString> key;
        std::optional<QString> email;
        // The number of Gmail requests the proposal may cost.
        int probes;
    };
    const QList<AccountStatus> one{{QStringLiteral("acct-1"), primary, true, QStringLiteral("active")}};
    // Copied before the loop, because the loop overwrites `accounts` on each pass.
    const QList<AccountStatus> both = accounts;
    // For thread-2 the primary is asked and says no, then the second says yes: two probes. For
    // thread-9 both say no, again two, and the stated account stays and gains its key. Without a
    // thread id, or with a single connected account, there is nothing to decide and no request is
    // made; in the single-account row the sender is left unset.
    const QList<Row> rows = {
        {"secondOwnsIt",
         {{"to", "Marlo"}, {"body", "x"}, {"thread_id", "thread-2"}},
         both,
         QStringLiteral("acct-2"),
         second,
         2},
        {"statedAccountReplaced",
         {{"to", "Marlo"}, {"body", "x"}, {"thread_id", "thread-2"}, {"from_account", primary}},
         both,
         QStringLiteral("acct-2"),
         second,
         2},
        {"statedUnknownAccountKept",
         {{"to", "Marlo"}, {"body", "x"}, {"from_account", "other@x.test"}},
         both,
         std::nullopt,
         QStringLiteral("other@x.test"),
         0},
        {"singleAccountNoProbe",
         {{"to", "Marlo"}, {"body", "x"}, {"thread_id", "thread-2"}},
         one,
         std::nullopt,
         std::nullopt,
         0},
        {"nobodyOwnsItStatedStays",
         {{"to", "Marlo"}, {"body", "x"}, {"thread_id", "thread-9"}, {"from_account", second}},
         both,
         QStringLiteral("acct-2"),
         second,
         2},
    };
    for (const Row &row : rows) {
        accounts = row.accounts;
        // The request log keeps growing across rows, so only the difference belongs to this row.
        const int before = gmailCalls();
        const auto result = propose(row.fields);
        ASSERT_NE(result.payload(), nullptr) << row.name;
        EXPECT_EQ(result.payload()->fromAccountKey, row.key) << row.name;
        EXPECT_EQ(result.payload()->fromAccountEmail, row.email) << row.name;
        EXPECT_EQ(gmailCalls() - before, row.probes) << row.name;
    }
}

// A stored card can differ from what the proposal step checked, so send() has to check the header
// values again by itself.
TEST_F(GmailPluginTest, StoredCardWithABadHeaderValueFailsBeforeAnyToken)
{
    struct Row
    {
        const char *name;
        // Spoils one header of an otherwise good card, so the error text can only come from that
        // header.
        std::function<void(EmailProposalPayload &)> edit;
        QString text;
    };
    const QList<Row> rows = {
        {"to", [](EmailProposalPayload &p) { p.to.address = QStringLiteral("a@x.test\r\nBcc: spy@evil.test"); },
         QStringLiteral("Gmail send failed: To isn't valid.")},
        {"cc",
         [](EmailProposalPayload &p) {
             // Two addresses inside one cc entry. A stored entry stands for one recipient and is
             // not split at the comma.
             p.cc = {{QStringLiteral("a@x.test, b@x.test"), QString()}};
         },
         QStringLiteral("Gmail send failed: Cc isn't valid.")},
        {"inReplyTo", [](EmailProposalPayload &p) { p.inReplyToMessageId = QStringLiteral("<a@b>\nBcc: x@y.z"); },
         QStringLiteral("Gmail send failed: In-Reply-To isn't valid.")},
    };
    // Both routes must give the same text, so the check cannot depend on the route taken.
    for (const bool backendRoute : {false, true}) {
        viaBackend = backendRoute;
        for (const Row &row : rows) {
            EmailProposalPayload payload = card();
            row.edit(payload);
            const EmailProposalPayload result = send(payload);
            EXPECT_EQ(result.status, ProposalStatus::failed) << row.name;
            EXPECT_EQ(result.errorMessage, row.text) << row.name;
        }
    }
    // Checked once, after all runs on both routes. The last line is the widest: it also rules out
    // billing and booking requests.
    EXPECT_TRUE(tokens.asked.isEmpty());
    EXPECT_EQ(gmailCalls(), 0);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(GmailPluginTest, DirectSendCarriesSignatureAndConfirmsANameFound)
{
    // Set on the primary's mailbox, which a card without an account is sent from.
    devbackend::setGmailSignature(backend, primary, QStringLiteral("<b>Sam</b>"));
    const EmailProposalPayload result = send(card());
    EXPECT_EQ(result.status, ProposalStatus::applied);
    EXPECT_EQ(result.sentMessageId, QStringLiteral("sent-1"));
    // The signature used is kept on the card, so the card shows what was actually sent.
    EXPECT_EQ(result.signatureHtml, QStringLiteral("<b>Sam</b>"));
    const auto sent = devbackend::sentGmail(backend);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mailbox, primary);
    // Pins the start of the message: `To` first, then `Subject`, with no other header before or
    // between them.
    EXPECT_TRUE(sent[0].raw.startsWith("To: marlo@x.test\r\nSubject: Deck\r\n"));
    EXPECT_TRUE(sent[0].raw.contains("<br><br><b>Sam</b>"));
    // The name, channel and address are reported once the send succeeds, because the card's
    // display name is a name and not the address itself.
    EXPECT_EQ(resolver.confirmations,
              (QList<ScriptedContactResolver::Recorded>{
                  {QStringLiteral("Marlo Vance"), QStringLiteral("gmail"), QStringLiteral("marlo@x.test")}}));

    // Written as an address: nothing to confirm.
    EmailProposalPayload byAddress = card();
    // With name and address equal there is no link between the two worth recording, so the list
    // keeps its single entry from the first send.
    byAddress.to.displayName = byAddress.to.address;
    EXPECT_EQ(send(byAddress).status, ProposalStatus::applied);
    EXPECT_EQ(resolver.confirmations.size(), 1);
}

TEST_F(GmailPluginTest, DirectSendFailureTexts)
{
    struct Row
    {
        const char *name;
        // Unset leaves the backend to answer normally; the only such row fails earlier, at the
        // token.
        std::optional<GmailFailure> failure;
        std::optional<QString> fromEmail;
        bool refuseToken;
        QString text;
        // Whether the plugin must report the token as unusable.
        bool invalidated;
    };
    // Used when the card carries an account email. Cards without one get the general text that
    // names no account.
    const QString reauthFor = QStringLiteral("Google access for ") + primary
        + QStringLiteral(" expired \u2014 reconnect that account in Settings.");
    // Only the unauthorized and forbidden answers invalidate the token; being busy, not finding
    // something or a server error says nothing about it. One failure is scripted per row, so a
    // retry would meet a normal answer and end as applied. That is how the 404 row shows that a
    // message outside any thread is not sent again.
    const QList<Row> rows = {
        {"noToken", std::nullopt, std::nullopt, true,
         QStringLiteral("Google sign-in expired \u2014 reconnect Google in Settings."), false},
        {"unauthorizedNamesTheAccount", GmailFailure::unauthorized, primary, false, reauthFor, true},
        {"forbidden", GmailFailure::forbidden, std::nullopt, false,
         QStringLiteral("Google sign-in expired \u2014 reconnect Google in Settings."), true},
        {"rateLimited", GmailFailure::rateLimited, std::nullopt, false,
         QStringLiteral("Gmail send failed. Gmail is busy — wait a moment and try again. Gmail said: "
                        "“Rate Limit Exceeded”."),
         false},
        {"newMessage404NotRetried", GmailFailure::notFound, std::nullopt, false,
         QStringLiteral("Gmail send failed. Gmail couldn't find it — it may have been deleted. Gmail said: "
                        "“Requested entity was not found.”"),
         false},
        // A 2 kB error page is no reason to show.
        {"errorPage", GmailFailure::serverError, std::nullopt, false,
         QStringLiteral("Gmail send failed. Gmail had a problem — try again in a moment."), false},
    };
    for (const Row &row : rows) {
        // "acct-1" is the key the token source falls back to when no account is named, as in the
        // row that refuses. The list is reset on every pass so that a refusal does not reach the
        // next row.
        tokens.refused = row.refuseToken ? QStringList{QStringLiteral("acct-1")} : QStringList();
        tokens.invalidated.clear();
        if (row.failure)
            devbackend::scriptGmailAnswers(backend, "send", {gmailFailure(*row.failure)});
        EmailProposalPayload payload = card();
        payload.fromAccountEmail = row.fromEmail;
        const EmailProposalPayload result = send(payload);
        EXPECT_EQ(result.status, ProposalStatus::failed) << row.name;
        EXPECT_EQ(result.errorMessage, row.text) << row.name;
        EXPECT_EQ(!tokens.invalidated.isEmpty(), row.invalidated) << row.name;
    }
}

TEST_F(GmailPluginTest, AReplyTheStatedMailboxDoesNotOwnIsResentOnceFromTheOwner)
{
    // States the primary although thread-2 lives in the second mailbox. The first attempt is
    // refused, the owner is looked up, and the message goes out again from there.
    EmailProposalPayload payload = card();
    payload.threadId = QStringLiteral("thread-2");
    payload.fromAccountKey = QStringLiteral("acct-1");
    payload.fromAccountEmail = primary;
    const EmailProposalPayload result = send(payload);
    EXPECT_EQ(result.status, ProposalStatus::applied);
    // The returned card names the mailbox that really sent the message, not the one it was given.
    EXPECT_EQ(result.fromAccountKey, QStringLiteral("acct-2"));
    EXPECT_EQ(result.fromAccountEmail, second);
    const auto sent = devbackend::sentGmail(backend);
    // The refused first attempt is not in this list, so one entry means the recipient gets one
    // message.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mailbox, second);

    // The owner's send answers 404 too: no second retry.
    devbackend::scriptGmailAnswers(backend, "send",
                                   {gmailFailure(GmailFailure::notFound), gmailFailure(GmailFailure::notFound)});
    // Taken after the first send, so the slice below holds only the requests of the second one.
    const int before = gmailCalls();
    const EmailProposalPayload twice = send(payload);
    EXPECT_EQ(twice.status, ProposalStatus::failed);
    EXPECT_EQ(twice.errorMessage,
              QStringLiteral("Gmail send failed. Gmail couldn't find it — it may have been deleted. "
                             "Gmail said: “Requested entity was not found.”"));
    const QStringList targets = devbackend::gmailRequestTargets(backend).mid(before);
    // The lookup for the owner adds requests of its own, hence the filter. Two sends are the first
    // attempt and its single retry.
    EXPECT_EQ(targets.filter(QStringLiteral("/messages/send")).size(), 2);
}

// Same doubles and cards as the base fixture, but sends go to the organisation's endpoint, which
// needs an app sign-in and a billing address instead of Google tokens.
class GmailPluginBackendRouteTest : public GmailPluginTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it starts the backend, whose base URL goes into the config below.
        GmailPluginTest::SetUp();
        viaBackend = true;
        config.emplace(QHash<QString, QString>{{AppConfig::BillingApiBaseUrl, backend.baseUrl()}});
    }
    QList<QJsonObject> orgSends() const { return test::orgSendBodies(backend); }

    // No test refers to this member; it matters by being alive for as long as the test runs.
    test::ScopedTokenProvider signIn;
    // Optional because the backend's URL is known only after SetUp has started it, too late for a
    // member initialiser.
    std::optional<test::ScopedAppConfig> config;
};

TEST_F(GmailPluginBackendRouteTest, SendsOnceThroughTheOrganisationWithTheCardsKey)
{
    // One scripted failure: the first send meets it, and later sends get the normal answer.
    devbackend::scriptBillingAnswers(backend, "POST /billing/org/send", {{502, "<html>bad gateway</html>"}});
    EmailProposalPayload payload = card();
    payload.cc = {{QStringLiteral("ann@x.test"), QStringLiteral("ann@x.test")}};
    payload.fromAccountKey = QStringLiteral("acct-2");
    const EmailProposalPayload first = send(payload);
    EXPECT_EQ(first.status, ProposalStatus::failed);
    // The key is on the card even though the send failed. Without it, a second approval could not
    // be recognised as the same message.
    ASSERT_TRUE(first.idempotencyKey.has_value());
    EXPECT_EQ(first.idempotencyKey->size(), 36);
    EXPECT_EQ(*first.idempotencyKey, first.idempotencyKey->toUpper());

    // The card is approved again with what the failed run stored in the message.
    const EmailProposalPayload stored
        = JsonDecoder::plain().decode<EmailProposalPayload>(JsonEncoder::plain().encode(first));
    // The key has to survive the trip through JSON; a lost key would give the second approval a
    // new one and risk a double send.
    EXPECT_EQ(stored.idempotencyKey, first.idempotencyKey);
    // Inside this test the name hides the `second` address constant declared at the top.
    const EmailProposalPayload second = send(stored);
    EXPECT_EQ(second.status, ProposalStatus::applied);
    // Success clears the error text that the stored card brought along from the failed run.
    EXPECT_EQ(second.errorMessage, std::nullopt);
    // This route gives back no Gmail message id, so the field stays unset even though the send was
    // applied.
    EXPECT_EQ(second.sentMessageId, std::nullopt);

    const QList<QJsonObject> bodies = orgSends();
    // Both attempts reached the endpoint, the one answered with 502 included.
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0].value(u"idempotency_key"), bodies[1].value(u"idempotency_key"));
    EXPECT_EQ(bodies[1].value(u"provider"), QStringLiteral("gmail"));
    EXPECT_EQ(bodies[1].value(u"to").toArray(), QJsonArray{QStringLiteral("marlo@x.test")});
    EXPECT_EQ(bodies[1].value(u"cc").toArray(), QJsonArray{QStringLiteral("ann@x.test")});
    // An absent value also converts to an empty array, so this states that there are no bcc
    // recipients, not that the field is present.
    EXPECT_EQ(bodies[1].value(u"bcc").toArray(), QJsonArray());
    EXPECT_EQ(bodies[1].value(u"account"), QStringLiteral("acct-2"));
    EXPECT_EQ(gmailCalls(), 0);
    EXPECT_TRUE(tokens.asked.isEmpty());

    // Another card gets a key of its own.
    EXPECT_NE(send(card()).idempotencyKey, first.idempotencyKey);
}

TEST_F(GmailPluginTest, BookingChipsGoUnderTheBodyAndTheViewIsKept)
{
    // The token contains a space so that its escaping in the request path can be checked.
    devbackend::setBookingView(backend, QStringLiteral("bk 1"), devbackend::bookingViewFixture());
    EmailProposalPayload payload = card();
    payload.bookingToken = QStringLiteral("bk 1");
    // The link begins with the environment's `webBase`. The plugin extends such a link with the
    // recipient's email and name.
    payload.body = QStringLiteral("Pick one: https://book.quillstead.test/book?token=bk");
    const EmailProposalPayload result = send(payload);
    EXPECT_EQ(result.status, ProposalStatus::applied);
    ASSERT_TRUE(result.bookingViewSnapshot.has_value());
    EXPECT_EQ(result.bookingViewSnapshot->slots.size(), 3);
    const QByteArray raw = devbackend::sentGmail(backend).front().raw;
    EXPECT_TRUE(raw.contains("Content-Type: multipart/alternative"));
    // The added values are percent-encoded: "@" becomes %40 and the space in the name %20.
    EXPECT_TRUE(raw.contains("/book?token=bk&email=marlo%40x.test&name=Marlo%20Vance"));
    // Compares the whole list, so it also proves that the view was fetched once. It has to stand
    // before the second send, which asks again.
    EXPECT_EQ(devbackend::bookingRequestTargets(backend), QStringList{QStringLiteral("/v1/book/bk%201")});

    // A view that does not come in time: sent without chips, the link still personalised.
    devbackend::delayNextBookingAnswer(backend, std::chrono::milliseconds(60));
    // Builds its own plugin because send() uses the 2000 ms limit. With 10 ms allowed and the
    // answer held back for 60 ms, the wait runs out first.
    GmailPlugin::Environment env = environment();
    env.bookingTimeout = std::chrono::milliseconds(10);
    GmailPlugin gmail(tokens, resolver, env);
    const EmailProposalPayload slow = test::waitForTask(gmail.send(payload));
    EXPECT_EQ(slow.status, ProposalStatus::applied);
    EXPECT_EQ(slow.bookingViewSnapshot, std::nullopt);
    // back() is the newest message; front() would still be the one with the chips.
    const QByteArray plain = devbackend::sentGmail(backend).back().raw;
    EXPECT_FALSE(plain.contains("multipart"));
    EXPECT_TRUE(plain.contains("token=bk&email=marlo%40x.test"));
}

TEST_F(GmailPluginTest, ExecuteRefusesAndTheFragmentIsTheTagsOwn)
{
    GmailPlugin gmail = plugin();
    // Gmail cards go through propose() and send(), so a direct execute() must refuse, and it does
    // so with a failed result rather than an exception.
    const ActionExecution execution = test::waitForTask(gmail.execute({{"to", "x"}}, PolicyContext()));
    EXPECT_FALSE(execution.success);
    EXPECT_EQ(execution.metadata.value(QStringLiteral("error")),
              QStringLiteral("gmail plugin uses propose/apply path"));
    EXPECT_EQ(gmail.systemPromptFragment(), ActionTagPrompt::fragment(QStringLiteral("gmail")));
}

} // namespace
} // namespace quillstead
