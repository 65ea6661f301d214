/*
 * Runs OutlookPlugin against a DevBackend that plays both Microsoft Graph and the organisation's
 * own sending route. A message passes through the same stages in order: the fields are checked,
 * names are resolved to addresses, each address is checked, then the mail goes out. On the Graph
 * way a token is asked for just before the request and dropped when it is rejected; on the backend
 * way no token is used. The tests compare the result line and metadata with the requests the
 * backend recorded, so a result can't claim more than what was sent. viaBackend picks the way, and
 * a derived fixture turns it on.
 */
#include "app/Actions/OutlookPlugin.h"
#include "app/Actions/ApplicationPlugins.h"
#include "app/Services/Account/EmailFooterPolicy.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/OrgSendBodies.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/ScriptedProviderTokens.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/BillingRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/GraphMailRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::GraphMailRoute;
using devbackend::ProviderFailure;
using test::ScriptedContactResolver;

using ScriptedMicrosoftTokens = test::ScriptedProviderTokens;

class OutlookPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp also skips the test body, which would be of no use without a
        // backend.
        ASSERT_TRUE(backend.start());
        // Off by default so that tests can compare message bodies exactly; the footer test turns
        // it on for itself.
        defaults.store().set(UserSettingsKeys::emailFooterEnabled, false);
        // The typed name, the full name and the address all differ, so a check can tell which of
        // them the plugin used.
        resolver.answers.insert(
            QStringLiteral("Marlo"),
            ContactResolution::resolved(ScriptedContactResolver::contact(
                QStringLiteral("c-marlo"), QStringLiteral("Marlo Vance"), QStringLiteral("marlo@x.test"))));
    }

    // The base ends in a slash here, yet the recorded target must be "/v1.0/me/sendMail", so the
    // plugin has to join the two without doubling it. The lambda reads viaBackend when it is
    // called, not when the plugin is built.
    OutlookPlugin plugin()
    {
        return OutlookPlugin(tokens, resolver, {backend.baseUrl() + u'/', [this] { return viaBackend; }});
    }

    // The plugin is a named local, so it lives until the task running on it has finished.
    ActionExecution execute(TagFields fields)
    {
        OutlookPlugin outlook = plugin();
        return test::waitForTask(outlook.execute(std::move(fields), {}));
    }

    // Subject and text are fixed; only the recipient, the id replied to and the account vary
    // between tests.
    ActionExecution reply(QString to, std::optional<QString> replyTo, std::optional<QString> account = std::nullopt)
    {
        OutlookPlugin outlook = plugin();
        return test::waitForTask(outlook.sendCatchupReply(std::move(to), QStringLiteral("Re: Deck"),
                                                          QStringLiteral("Thanks!"), std::move(replyTo),
                                                          std::move(account)));
    }

    // Reads the log anew on each call and includes refused requests, which lets tests count
    // attempts and not just sent mails.
    std::vector<devbackend::RecordedGraphMail> graph() { return devbackend::graphMailRequests(backend); }

    devbackend::DevBackend backend;
    test::ScopedTempDefaults defaults;
    ScriptedMicrosoftTokens tokens;
    ScriptedContactResolver resolver;
    bool viaBackend = false;
};

TEST_F(OutlookPluginTest, SendsOneMessageThroughGraph)
{
    resolver.answers.insert(QStringLiteral("Ann"),
                            ContactResolution::resolved(ScriptedContactResolver::contact(
                                QStringLiteral("c-ann"), QStringLiteral("Ann"), QStringLiteral("ann@x.test"))));
    const ActionExecution sent = execute({{"to", " Marlo "},
                                          {"cc", " , Ann ,, bo@x.test "},
                                          {"body", "  Numbers attached. More soon.  "},
                                          {"context", "WORK"}});
    EXPECT_EQ(sent,
              (ActionExecution{true,
                               QStringLiteral("_\u2713 Emailed Marlo Vance via Outlook: Numbers attached_"),
                               {{QStringLiteral("recipient"), QStringLiteral("Marlo Vance")},
                                {QStringLiteral("cc_count"), QStringLiteral("2")}}}));

    const auto requests = graph();
    // Both cc recipients travel in the one message, not in mails of their own.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/v1.0/me/sendMail");
    EXPECT_EQ(requests[0].bearer, "ms-token");
    EXPECT_EQ(requests[0].prefer, "");
    EXPECT_TRUE(requests[0].accepted);
    const QJsonObject message = requests[0].body.value(u"message").toObject();
    EXPECT_EQ(message.value(u"subject"), QStringLiteral("Numbers attached"));
    EXPECT_EQ(message.value(u"body").toObject(),
              (QJsonObject{{"contentType", "Text"}, {"content", "Numbers attached. More soon."}}));
    // Only the address is sent; the contact's name stays out of the request.
    EXPECT_EQ(message.value(u"toRecipients").toArray(),
              (QJsonArray{QJsonObject{{"emailAddress", QJsonObject{{"address", "marlo@x.test"}}}}}));
    EXPECT_EQ(message.value(u"ccRecipients").toArray(),
              (QJsonArray{QJsonObject{{"emailAddress", QJsonObject{{"address", "ann@x.test"}}}},
                          QJsonObject{{"emailAddress", QJsonObject{{"address", "bo@x.test"}}}}}));
    EXPECT_EQ(requests[0].body.value(u"saveToSentItems"), true);

    // The token is asked for once, and the empty entry means that no particular account was named.
    EXPECT_EQ(tokens.asked, (QList<std::optional<QString>>{std::nullopt}));
    ASSERT_FALSE(resolver.resolveCalls.isEmpty());
    EXPECT_EQ(resolver.resolveCalls[0].channel, QStringLiteral("outlook"));
    EXPECT_EQ(resolver.resolveCalls[0].category, MessageCategory::work);
    // The hint is the subject, a space and the trimmed body. The subject came from the body here,
    // so its words appear twice.
    EXPECT_EQ(resolver.resolveCalls[0].contextHint, QStringLiteral("Numbers attached Numbers attached. More soon."));
    // Names were confirmed; the typed address was not looked up.
    EXPECT_EQ(resolver.resolveCalls.size(), 2);
    // Only the To name is recorded, together with the address that was used. Ann, who was also
    // looked up, is a copy and isn't recorded.
    EXPECT_EQ(resolver.confirmations, (QList<ScriptedContactResolver::Recorded>{{"Marlo", "outlook", "marlo@x.test"}}));
}

TEST_F(OutlookPluginTest, TheFooterFollowsTheUsersSwitch)
{
    defaults.store().set(UserSettingsKeys::emailFooterEnabled, true);
    // The two trailing newlines are there to be trimmed; left in, they would add to the gap before
    // the footer.
    execute({{"to", "marlo@x.test"}, {"subject", "Hi"}, {"body", "See you.\n\n"}});
    ASSERT_EQ(graph().size(), 1u);
    const QString content
        = graph()[0].body.value(u"message").toObject().value(u"body").toObject().value(u"content").toString();
    // The first check ties the mail to the policy's own output. The second pins the blank line and
    // the opening words, which the first would miss if the policy itself changed.
    EXPECT_EQ(content, EmailFooterPolicy::appendPlain(QStringLiteral("See you.")));
    EXPECT_TRUE(content.startsWith(QStringLiteral("See you.\n\nSent by ")));
}

TEST_F(OutlookPluginTest, RefusalsSendNothing)
{
    // Five matches again separate the three names shown from the full count in candidates.
    resolver.answers.insert(QStringLiteral("Alex"),
                            ContactResolution::needsDisambiguation({ScriptedContactResolver::contact("1", "Alex A"),
                                                                    ScriptedContactResolver::contact("2", "Alex B"),
                                                                    ScriptedContactResolver::contact("3", "Alex C"),
                                                                    ScriptedContactResolver::contact("4", "Alex D"),
                                                                    ScriptedContactResolver::contact("5", "Alex E")}));
    // Resolves without an address, which is a different refusal from not being found and carries
    // the contact's id.
    resolver.answers.insert(QStringLiteral("Nomail"),
                            ContactResolution::resolved(ScriptedContactResolver::contact("c-5", "No Mail")));
    // An address from a contact is checked like a typed one. Without that, this record would bring
    // a second recipient into the mail.
    resolver.answers.insert(QStringLiteral("Broken"),
                            ContactResolution::resolved(ScriptedContactResolver::contact(
                                "c-6", "Broken", QStringLiteral("b@x.test, spy@evil.test"))));
    struct Row
    {
        const char *name;
        TagFields fields;
        ActionExecution expected;
    };
    const QString body = QStringLiteral("Hi");
    // Each address field must hold exactly one bare address per recipient: two in To, a name with
    // an address in brackets, and a line break inside cc are all refused, and the text names the
    // field at fault. A body of " \n " is blank once trimmed. A cc that can't be found stops the
    // whole mail, so it never goes out with a copy missing.
    const QList<Row> rows = {
        {"blankBody",
         {{"to", "Marlo"}, {"body", " \n "}},
         ActionExecution::failed("_\u2717 Outlook failed: missing message_", "missing_fields")},
        {"ambiguousNamesThreeCountsAll",
         {{"to", "Alex"}, {"body", body}},
         {false,
          "_\u26A0 Multiple matches for Alex: Alex A, Alex B, Alex C. Be more specific._",
          {{"error", "ambiguous"}, {"candidates", "5"}}}},
        {"noAddressOnFile",
         {{"to", "Nomail"}, {"body", body}},
         {false, "_\u2717 No Mail has no email address on file_", {{"error", "no_address"}, {"contact", "c-5"}}}},
        {"notFoundOnEitherChannel",
         {{"to", "Zed"}, {"body", body}},
         ActionExecution::failed("_\u2717 Couldn't find Zed in your contacts_", "not_found")},
        {"ccFailureStopsTheSend",
         {{"to", "Marlo"}, {"cc", "Zed"}, {"body", body}},
         ActionExecution::failed("_\u2717 Couldn't find Zed in your contacts_", "not_found")},
        {"toTwoAddresses",
         {{"to", "a@x.test, b@x.test"}, {"body", body}},
         ActionExecution::failed("_\u2717 Outlook failed: to isn't one email address_", "invalid_address")},
        {"toNameAndAddress",
         {{"to", "Marlo <marlo@x.test>"}, {"body", body}},
         ActionExecution::failed("_\u2717 Outlook failed: to isn't one email address_", "invalid_address")},
        {"storedAddressOfTwo",
         {{"to", "Broken"}, {"body", body}},
         ActionExecution::failed("_\u2717 Outlook failed: to isn't one email address_", "invalid_address")},
        {"ccWithALineBreak",
         {{"to", "Marlo"}, {"cc", "c@x.test\nBcc: spy@evil.test"}, {"body", body}},
         ActionExecution::failed("_\u2717 Outlook failed: cc isn't one email address_", "invalid_address")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(execute(row.fields), row.expected) << row.name;
    EXPECT_TRUE(graph().empty());
    // Even the token wasn't asked for, so all of these checks come before the credential step.
    EXPECT_TRUE(tokens.asked.isEmpty());
    // In the rows with a bad cc, Marlo had already been resolved. The confirmation must therefore
    // wait until the send has succeeded.
    EXPECT_TRUE(resolver.confirmations.isEmpty());
}

TEST_F(OutlookPluginTest, ANameTheDirectoryLacksIsLookedUpAmongMailContacts)
{
    resolver.answers.clear();
    // Answers by channel: the Microsoft side knows nobody, the mail contacts know Marlo.
    class ByChannel final : public ContactResolving
    {
    public:
        // Records which channels were asked and in what order, which is what this test is about.
        QStringList channels;
        // The parameters are taken by value, so they live in the coroutine's own frame and can't
        // dangle.
        QCoro::Task<ContactResolution> resolve(QString, QString channel, std::optional<QString>,
                                               std::optional<MessageCategory>) override
        {
            channels.append(channel);
            if (channel == QLatin1String("gmail"))
                co_return ContactResolution::resolved(
                    ScriptedContactResolver::contact("c-m", "Marlo Vance", QStringLiteral("marlo@x.test")));
            co_return ContactResolution::notFound();
        }
        // The remaining members do nothing, as this test cares only about lookups.
        void recordConfirmation(const QString &, const QString &, const QString &) override { }
        void recordRejection(const QString &, const QString &, const QString &) override { }
        std::optional<QString> displayName(const QString &, const QString &) override { return {}; }
        std::optional<QString> preference(const QString &, const QString &) override { return {}; }
        void setPreference(const QString &, const QString &, const QString &) override { }
    } byChannel;
    // Here the base has no trailing slash, so together with plugin() both forms are covered.
    OutlookPlugin outlook(tokens, byChannel, {backend.baseUrl(), [] { return false; }});
    const ActionExecution sent
        = test::waitForTask(outlook.execute({{"to", "Marlo"}, {"subject", "Deck"}, {"body", "Here."}}, {}));
    EXPECT_TRUE(sent.success) << sent.resultLine.toStdString();
    // The mail contacts are asked second, and only because the first lookup found nobody.
    EXPECT_EQ(byChannel.channels, (QStringList{"outlook", "gmail"}));
}

TEST_F(OutlookPluginTest, GraphFailuresBecomeTheirLines)
{
    struct Row
    {
        const char *name;
        ProviderFailure failure;
        bool success;
        QString line;
        // Only the start of the code is compared, because the rest is the server's body, cut to a
        // limit.
        QString errorPrefix;
        // Whether the failure must drop the stored token. Only 401 and 403 speak against the
        // token; a 404, 429 or 500 leaves it in use.
        bool invalidates;
    };
    const QString rejected = OutlookPlugin::rejectedTokenLine;
    // Both token rejections share one line and one code. The others name what went wrong for the
    // reader and keep the status and body in the metadata, as in http(429, …).
    const QList<Row> rows = {
        {"unauthorized", ProviderFailure::unauthorized, false, rejected, "unauthorized", true},
        {"forbidden", ProviderFailure::forbidden, false, rejected, "unauthorized", true},
        {"notFound", ProviderFailure::notFound, false,
         "_\u2717 Outlook send failed: Outlook couldn't find it — it may have been deleted._", "http(404, \"{", false},
        {"rateLimited", ProviderFailure::rateLimited, false,
         "_\u2717 Outlook send failed: Outlook is busy — wait a moment and try again._", "http(429, ", false},
        {"serverPage", ProviderFailure::serverError, false,
         "_\u2717 Outlook send failed: Outlook had a problem — try again in a moment._", "http(500, \"<!DOCTYPE html>",
         false},
        // A page answering in Graph's place (a captive portal) is no sent mail.
        {"nonJsonSuccess", ProviderFailure::nonJsonSuccess, false,
         "_\u2717 Outlook send failed: Something on the network answered instead of Outlook (a Wi-Fi sign-in page or "
         "a proxy), so nothing confirms it \u2014 check your connection, then try again._",
         QString(), false},
    };
    for (const Row &row : rows) {
        // The token provider is shared by the rows, so a drop from an earlier row must not count
        // for this one.
        tokens.invalidated.clear();
        // One failure for one send. A hidden retry would get past it and also show in the count
        // after the loop.
        devbackend::scriptGraphMailFailures(backend, GraphMailRoute::sendMail, {row.failure});
        const ActionExecution result = execute({{"to", "marlo@x.test"}, {"subject", "Deck"}, {"body", "Here."}});
        EXPECT_EQ(result.success, row.success) << row.name;
        EXPECT_EQ(result.resultLine, row.line) << row.name;
        if (!row.success) {
            // The 20 bytes allowed over 256 are for the wrapping around the body, such as the 11
            // characters of http(500, " at its start.
            EXPECT_TRUE(result.metadata.value("error").startsWith(row.errorPrefix))
                << row.name << ": " << result.metadata.value("error").toStdString();
            // Only the first 256 bytes of a refusal are kept.
            EXPECT_LE(result.metadata.value("error").toUtf8().size(), 256 + 20) << row.name;
        }
        // A single empty entry means that the token of the unnamed default account was dropped
        // once; an empty list means that no token was touched.
        EXPECT_EQ(tokens.invalidated,
                  row.invalidates ? QList<std::optional<QString>>{std::nullopt} : QList<std::optional<QString>>())
            << row.name;
    }
    // Nothing was retried.
    EXPECT_EQ(graph().size(), size_t(rows.size()));
}

TEST_F(OutlookPluginTest, NoCredentialIsAnAuthFailureWithoutARequest)
{
    // The provider now hands out no token, which must end the send before a request is made.
    tokens.refuse = true;
    const ActionExecution result = execute({{"to", "marlo@x.test"}, {"body", "Here."}});
    EXPECT_FALSE(result.success);
    // The reason in the middle is left open; only the frame of the line is fixed, and the reason
    // must turn up in detail.
    EXPECT_TRUE(result.resultLine.startsWith(QStringLiteral("_\u2717 Outlook failed: ")));
    EXPECT_TRUE(result.resultLine.endsWith(u'_'));
    EXPECT_EQ(result.metadata.value("error"), QStringLiteral("auth"));
    EXPECT_FALSE(result.metadata.value("detail").isEmpty());
    EXPECT_TRUE(graph().empty());
}

TEST_F(OutlookPluginTest, CatchupRepliesAnswerInTheConversationOrFallBack)
{
    // An id with a slash and equals signs, which can't go into a URL path as it stands.
    devbackend::addGraphMessage(backend, QStringLiteral("AAMk/x=="));
    struct Row
    {
        const char *name;
        std::optional<QString> replyTo;
        std::vector<ProviderFailure> failures; // on the reply route
        QHash<QString, QString> metadata;
        // The paths requested for this row, in order. Two entries mean that a reply was tried
        // first and a new mail followed.
        QStringList targets;
    };
    const QString sendMail = QStringLiteral("/v1.0/me/sendMail");
    const QHash<QString, QString> threaded{{"recipient", "marlo@x.test"}, {"threaded", "true"}};
    const QHash<QString, QString> fresh{{"recipient", "marlo@x.test"}, {"threaded", "false"}};
    // Builds the metadata of a reply that became a new mail: "404" gives fallback =
    // reply_http_404. It works on a copy, so fresh stays as it is for the rows without a fallback.
    auto fellBack = [&](const char *status) {
        QHash<QString, QString> metadata = fresh;
        metadata.insert("fallback", QStringLiteral("reply_http_") + QLatin1String(status));
        return metadata;
    };
    // The known id is trimmed and escaped, so " AAMk/x== " becomes AAMk%2Fx%3D%3D in the path. A
    // blank id and ".." never reach the reply route, since they would change the path itself, but
    // are reported as a 404 would be. "gone" is a usable path, so it is tried, refused and then
    // followed by a new mail. Without any id there is nothing to fall back from, and the metadata
    // has no fallback entry.
    const QList<Row> rows = {
        {"knownId", QStringLiteral(" AAMk/x== "), {}, threaded, {"/v1.0/me/messages/AAMk%2Fx%3D%3D/reply"}},
        {"noId", std::nullopt, {}, fresh, {sendMail}},
        {"emptyId", QString(), {}, fresh, {sendMail}},
        {"blankId", QStringLiteral("  "), {}, fellBack("404"), {sendMail}},
        {"dotDot", QStringLiteral(".."), {}, fellBack("404"), {sendMail}},
        {"unknownId", QStringLiteral("gone"), {}, fellBack("404"), {"/v1.0/me/messages/gone/reply", sendMail}},
    };
    for (const Row &row : rows) {
        // The log keeps growing over the rows, so only requests from this index on belong to the
        // current one.
        const size_t before = graph().size();
        const ActionExecution result = reply(QStringLiteral("marlo@x.test"), row.replyTo);
        // The line is the same whether the mail was threaded or not; only the metadata tells them
        // apart.
        EXPECT_EQ(result, (ActionExecution{true, "_\u2713 Replied to marlo@x.test via Outlook_", row.metadata}))
            << row.name;
        QStringList targets;
        for (size_t i = before; i < graph().size(); ++i)
            targets.append(QString::fromStdString(graph()[i].target));
        EXPECT_EQ(targets, row.targets) << row.name;
    }
    // The very first request is the knownId row's. Its body holds just the comment, as recipient
    // and subject come from the message replied to, and the backend must read the escaped id back
    // in its original form.
    const auto replied = graph().front();
    EXPECT_EQ(replied.prefer, "IdType=\"ImmutableId\"");
    EXPECT_EQ(replied.messageId, QStringLiteral("AAMk/x=="));
    EXPECT_EQ(replied.body, (QJsonObject{{"comment", "Thanks!"}}));
}

// A fallback is allowed only when the reply route answers that it doesn't know the message. After
// other refusals a second mail could repeat one that did go out, or fail for the same reason.
TEST_F(OutlookPluginTest, ARefusedReplyIsNotResentUnlessTheIdWasUnusable)
{
    devbackend::addGraphMessage(backend, QStringLiteral("m1"));
    // A 401 drops the account's token and stops.
    devbackend::scriptGraphMailFailures(backend, GraphMailRoute::reply, {ProviderFailure::unauthorized});
    EXPECT_EQ(reply(QStringLiteral("marlo@x.test"), QStringLiteral("m1"), QStringLiteral("ms-2")),
              ActionExecution::failed(OutlookPlugin::rejectedTokenLine, "unauthorized"));
    // The drop must hit the account that was named, not the default one.
    EXPECT_EQ(tokens.invalidated, (QList<std::optional<QString>>{QStringLiteral("ms-2")}));
    // Asked once, so no new token was fetched for another try.
    EXPECT_EQ(tokens.asked, (QList<std::optional<QString>>{QStringLiteral("ms-2")}));
    // A 500 is reported as it is.
    devbackend::scriptGraphMailFailures(backend, GraphMailRoute::reply, {ProviderFailure::serverError});
    // The id m1 is known to the backend, so this failure comes from the scripted 500 alone.
    const ActionExecution failed = reply(QStringLiteral("marlo@x.test"), QStringLiteral("m1"));
    EXPECT_EQ(failed.resultLine,
              QStringLiteral("_\u2717 Outlook send failed: Outlook had a problem — try again in a moment._"));
    // The fallback's own failure is the result.
    devbackend::scriptGraphMailFailures(backend, GraphMailRoute::sendMail, {ProviderFailure::rateLimited});
    // The id was never added, so the reply route gives a 404 by itself and the scripted 429 then
    // meets the fallback.
    const ActionExecution both = reply(QStringLiteral("marlo@x.test"), QStringLiteral("unknown"));
    EXPECT_EQ(both.resultLine,
              QStringLiteral("_\u2717 Outlook send failed: Outlook is busy — wait a moment and try again._"));
    // Replies with 401, 500 and 404, plus the one fallback mail with 429.
    EXPECT_EQ(graph().size(), 4u);
    // A recipient that is not one address never reaches Graph.
    EXPECT_EQ(reply(QStringLiteral("a@x.test; b@x.test"), std::nullopt),
              ActionExecution::failed("_\u2717 Outlook failed: to isn't one email address_", "invalid_address"));
    EXPECT_EQ(graph().size(), 4u);
}

// The same plugin and contacts, but with mail handed to the organisation's sending route instead
// of Graph.
class OutlookPluginBackendRouteTest : public OutlookPluginTest
{
protected:
    void SetUp() override
    {
        // Must run first: it starts the backend, whose address is needed two lines below.
        OutlookPluginTest::SetUp();
        viaBackend = true;
        config.emplace(QHash<QString, QString>{{AppConfig::BillingApiBaseUrl, backend.baseUrl()}});
    }
    // The bodies posted to the organisation's route, in order. Graph requests are logged apart and
    // read through graph().
    QList<QJsonObject> orgSends() const { return test::orgSendBodies(backend); }

    test::ScopedTokenProvider signIn;
    // Optional because the address it overrides is known only once SetUp has started the backend.
    std::optional<test::ScopedAppConfig> config;
};

TEST_F(OutlookPluginBackendRouteTest, TheOrganisationSendsWithoutAToken)
{
    const ActionExecution sent
        = execute({{"to", "Marlo"}, {"subject", "Deck"}, {"body", " Here. "}, {"cc", "bo@x.test"}});
    EXPECT_EQ(sent,
              (ActionExecution{true,
                               "_\u2713 Emailed Marlo Vance via Outlook: Deck_",
                               {{"recipient", "Marlo Vance"}, {"cc_count", "1"}, {"route", "backend"}}}));
    // A reply on this route is reported as a mail with its own subject, "Re: Deck", and without a
    // threaded entry. The id and account are passed on in the body for the backend to use.
    const ActionExecution replied = reply(QStringLiteral("marlo@x.test"), QStringLiteral("m1"), QStringLiteral("ms-2"));
    EXPECT_EQ(replied,
              (ActionExecution{true,
                               "_\u2713 Emailed marlo@x.test via Outlook: Re: Deck_",
                               {{"recipient", "marlo@x.test"}, {"cc_count", "0"}, {"route", "backend"}}}));

    const QList<QJsonObject> bodies = orgSends();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0].value(u"provider"), QStringLiteral("microsoft"));
    EXPECT_EQ(bodies[0].value(u"to").toArray(), QJsonArray{QStringLiteral("marlo@x.test")});
    EXPECT_EQ(bodies[0].value(u"cc").toArray(), QJsonArray{QStringLiteral("bo@x.test")});
    EXPECT_EQ(bodies[0].value(u"body"), QStringLiteral("Here."));
    // Left out altogether when the mail isn't a reply, not sent as an empty value.
    EXPECT_FALSE(bodies[0].contains(u"in_reply_to_message_id"));
    EXPECT_EQ(bodies[1].value(u"account"), QStringLiteral("ms-2"));
    EXPECT_EQ(bodies[1].value(u"in_reply_to_message_id"), QStringLiteral("m1"));
    // Two separate mails need two keys, or the second could be taken for a repeat of the first.
    EXPECT_NE(bodies[0].value(u"idempotency_key"), bodies[1].value(u"idempotency_key"));
    EXPECT_TRUE(graph().empty());
    EXPECT_TRUE(tokens.asked.isEmpty());
    // Marlo was resolved by name and the mail went out, yet this route records no confirmation,
    // unlike the one through Graph.
    EXPECT_TRUE(resolver.confirmations.isEmpty());
}

TEST_F(OutlookPluginBackendRouteTest, RefusalsKeepTheBackendsTextAndCode)
{
    // Used up in order, one per send. The first refusal has a JSON body whose error becomes the
    // code; the second is an HTML page without one, so the general code backend_send takes its
    // place.
    devbackend::scriptBillingAnswers(
        backend, "POST /billing/org/send",
        {{403, R"({"error":"policy_blocked","reason":"Outbound mail is off"})"}, {502, "<html>bad gateway</html>"}});
    const ActionExecution blocked = execute({{"to", "marlo@x.test"}, {"body", "Here."}});
    EXPECT_FALSE(blocked.success);
    EXPECT_EQ(blocked.metadata.value("error"), QStringLiteral("policy_blocked"));
    // The refusal text comes without the underscores that frame the plugin's own failure lines.
    EXPECT_FALSE(blocked.resultLine.startsWith(u'_'));
    const ActionExecution failed = execute({{"to", "marlo@x.test"}, {"body", "Here."}});
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.metadata.value("error"), QStringLiteral("backend_send"));
}

TEST_F(OutlookPluginBackendRouteTest, ADraftsResendCarriesTheSameKey)
{
    // Through the application's maker, as an approved draft goes.
    PluginDispatch dispatch([this](const QString &tag) -> std::unique_ptr<ActionPlugin> {
        // Any other tag gets no plugin, so a send that took the wrong channel couldn't succeed
        // here.
        if (tag == QLatin1String("outlook"))
            return std::make_unique<OutlookPlugin>(tokens, resolver,
                                                   OutlookPlugin::Environment{backend.baseUrl(), [] { return true; }});
        return nullptr;
    });
    // Only the first send fails. The two after it meet the route's normal answer and succeed.
    devbackend::scriptBillingAnswers(backend, "POST /billing/org/send", {{502, "<html>bad gateway</html>"}});
    // Everything but the draft id is the same in all three sends, so a difference between the keys
    // can come only from the id.
    const auto send = [&](const QString &draftId) {
        return test::waitForTask(dispatch.send(ThreadChannel::outlook, QStringLiteral("Marlo"), std::nullopt,
                                               QStringLiteral("Here."), std::nullopt, {}, draftId));
    };
    EXPECT_FALSE(send(QStringLiteral("draft-1")).success);
    EXPECT_TRUE(send(QStringLiteral("draft-1")).success);
    EXPECT_TRUE(send(QStringLiteral("draft-2")).success);
    const QList<QJsonObject> bodies = orgSends();
    ASSERT_EQ(bodies.size(), 3);
    // The key is a UUID of the SHA-1 kind, 32 hex digits and 4 hyphens in upper case. It is
    // computed from the draft id, so the same draft gives the same key at any time and nothing has
    // to be stored.
    const QString key = PluginDispatch::idempotencyKey(QStringLiteral("draft-1"));
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(key, key.toUpper());
    EXPECT_EQ(QUuid(key).version(), QUuid::Sha1);
    // The failed send and its repeat carry one key, which lets the receiver see them as the same
    // mail even if the first had gone through in spite of the 502.
    EXPECT_EQ(bodies[0].value(u"idempotency_key"), key);
    EXPECT_EQ(bodies[1].value(u"idempotency_key"), key);
    EXPECT_EQ(bodies[2].value(u"idempotency_key"), PluginDispatch::idempotencyKey(QStringLiteral("draft-2")));
    // A different draft with the very same text is still a mail of its own.
    EXPECT_NE(bodies[2].value(u"idempotency_key"), key);
}

TEST(OutlookPluginMakerTest, TheApplicationMakesTheRealPluginWithItsFragment)
{
    const std::unique_ptr<ActionPlugin> made = ApplicationPlugins::make(QStringLiteral("outlook"));
    // Fatal, as the pointer is used right below.
    ASSERT_NE(dynamic_cast<OutlookPlugin *>(made.get()), nullptr);
    const QString fragment = made->systemPromptFragment();
    // Eight line breaks and none at the end make nine lines, so a line added to or lost from the
    // fragment shows up here.
    EXPECT_EQ(fragment.count(u'\n'), 8);
    EXPECT_TRUE(fragment.startsWith(
        QStringLiteral("To send an email via Outlook (Microsoft 365), emit this tag inline:\n<outlook>\n")));
    EXPECT_FALSE(fragment.endsWith(u'\n'));
    // Still never taught: a reply's outlook block is refused before any plugin runs.
    EXPECT_FALSE(ActionPluginFactory::promptFragments(ActionPluginFactory::registry(&ApplicationPlugins::make))
                     .contains(fragment));
}

} // namespace
} // namespace quillstead
