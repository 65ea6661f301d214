/*
 * Sends mail for the outlook tag and for catch-up replies, by one of two routes: the backend, when
 * the policy asks for it, or a direct Graph call with a minted token. For a tag, each recipient is
 * resolved and checked before either route starts, so a refusal there means nothing was sent.
 * Helpers return a variant holding either the value or a finished refusal, which the caller
 * returns as it stands. Graph calls throw instead, and their errors are turned into result lines
 * in one place, which also drops a rejected token.
 */
#include "app/Actions/OutlookPlugin.h"

#include "app/Actions/MicrosoftTokenService.h"
#include "app/Services/Account/EmailFooterPolicy.h"
#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Mail/MailComposition.h"
#include "core/Actions/Plugins/OutlookGraphMail.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Actions/Plugins/RecipientCopy.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Actions/Policy/OrgPolicyClient.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Http/ProviderCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace quillstead {

namespace {

// Names this channel to the resolver: the first directory asked for a name, and the key a
// confirmation is stored under.
const QString channel = QStringLiteral("outlook");

const QString fragmentText = QStringLiteral(
    "To send an email via Outlook (Microsoft 365), emit this tag inline:\n"
    "<outlook>\n"
    "<to>recipient email OR name</to>\n"
    "<subject>subject line</subject>\n"
    "<body>plain-text body \u2014 newlines OK</body>\n"
    "<cc>optional comma-separated emails OR names</cc>\n"
    "<context>work | personal | family | unknown</context>\n"
    "</outlook>\n"
    "Use this when the user is on Microsoft 365 / Outlook. Prefer <gmail> when they're on a personal Gmail. Names "
    "are resolved from the user's directory + contacts; include <context> for disambiguation.");

ActionExecution failure(QString line, QHash<QString, QString> metadata)
{
    return {false, std::move(line), std::move(metadata)};
}

// The field name goes into the sentence itself: "cc" gives "cc isn't one email address". The same
// code is used for both fields.
ActionExecution invalidAddress(const char *field)
{
    return ActionExecution::failed(QStringLiteral("_\u2717 Outlook failed: ") + QLatin1String(field)
                                       + QStringLiteral(" isn't one email address_"),
                                   QStringLiteral("invalid_address"));
}

// Rethrows the stored exception to reach its type. Anything not derived from std::exception has no
// text to read and becomes "unknown".
QString tokenFailureDetail(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        return QString::fromUtf8(thrown.what());
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

// The user's line and the raw detail come from the same exception but are kept apart: the first is
// shown, the second goes only into the metadata.
ActionExecution authFailure(const std::exception_ptr &error)
{
    return failure(
        QStringLiteral("_\u2717 Outlook failed: ") + TokenMintExchange::failureText(error) + u'_',
        {{QStringLiteral("error"), QStringLiteral("auth")}, {QStringLiteral("detail"), tokenFailureDetail(error)}});
}

// Why the send failed, in words; the refusal's own text stays in the metadata.
QString graphFailureText(const ProviderCallError &error)
{
    const QString outlook = QStringLiteral("Outlook");
    switch (error.kind()) {
    case ProviderCallError::Kind::http:
        // Built from the status code alone, so the server's own text never reaches the visible
        // line.
        return FailureSentence::of(FailureKind::http, error.code(), QNetworkReply::NoError, outlook);
    case ProviderCallError::Kind::unauthorized:
        return QStringLiteral("Microsoft rejected the access token.");
    case ProviderCallError::Kind::answerLost:
        // The request may have been carried out although no answer arrived, so the sentence
        // doesn't claim failure and names the place to check before sending again.
        return FailureSentence::mayHaveGoneThrough(outlook, QStringLiteral("the email may have been sent"),
                                                   QStringLiteral("your Sent Items in Outlook"));
    case ProviderCallError::Kind::foreign:
        return error.sentence(outlook);
    case ProviderCallError::Kind::transport:
        // Leaves the switch for the return below, which thereby serves transport failures and also
        // gives the function a result on every path.
        break;
    }
    return FailureSentence::of(FailureKind::transport, 0, QNetworkReply::NoError, outlook);
}

// The diagnostic under "error": the kind and what it carries.
QString graphFailureRendering(const ProviderCallError &error)
{
    switch (error.kind()) {
    case ProviderCallError::Kind::http:
        // A 404 with the text "blank message id" becomes http(404, "blank message id").
        return QStringLiteral("http(%1, \"%2\")").arg(error.code()).arg(error.text());
    case ProviderCallError::Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case ProviderCallError::Kind::answerLost:
        return QStringLiteral("answerLost");
    case ProviderCallError::Kind::foreign:
        return QStringLiteral("foreign(%1)").arg(error.code());
    case ProviderCallError::Kind::transport:
        break;
    }
    return QStringLiteral("transport(\"%1\")").arg(error.text());
}

ActionExecution graphFailure(const ProviderCallError &error)
{
    return ActionExecution::failed(QStringLiteral("_\u2717 Outlook send failed: ") + graphFailureText(error) + u'_',
                                   graphFailureRendering(error));
}

// Graph takes a send with 202 and an empty body; any other success is not Graph's answer.
void requireAccepted(const HttpResponse &response)
{
    // The order matters: error statuses are dealt with first, so what remains for the next test is
    // a success. A 200, for example, ends as foreign(200).
    ProposalAppliers::requireSuccess(response);
    if (response.status != 202)
        throw ProviderCallError::foreign(response.status);
}

// Applied where the Graph request is built, for new mails and threaded replies alike. The backend
// route passes the body on without calling this.
QString withFooter(const QString &text)
{
    return EmailFooterPolicy::isActive() ? EmailFooterPolicy::appendPlain(text) : text;
}

// Gives 36 characters, upper case with hyphens. Used when a tag carries no key of its own, and for
// each catch-up reply sent through the backend.
QString randomKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The same line serves a threaded reply and one sent as a new message; only the metadata tells
// them apart.
QString repliedLine(const QString &to)
{
    return QStringLiteral("_\u2713 Replied to ") + to + QStringLiteral(" via Outlook_");
}

} // namespace

const QString OutlookPlugin::rejectedTokenLine
    = QStringLiteral("_\u2717 Microsoft rejected our token. Reconnect Microsoft in the dashboard._");

// The host is read once, here. The route is a function instead, so the policy is consulted at each
// send and a change applies to the next mail without a new plugin.
OutlookPlugin::Environment OutlookPlugin::Environment::fromApplication()
{
    Environment environment;
    environment.graphHost = ProviderHosts::configured().graph;
    environment.sendViaBackend
        = [] { return SendRouting::route(EffectivePolicyStore::shared().policy()) == SendRoute::backend; };
    return environment;
}

OutlookPlugin::OutlookPlugin(const PluginServices &services)
    : OutlookPlugin(MicrosoftTokenService::shared(), services.resolver)
{
}

OutlookPlugin::OutlookPlugin(ProviderTokenSource &tokens, ContactResolving &resolver, Environment environment)
    : m_tokens(tokens)
    , m_resolver(resolver)
    , m_environment(std::move(environment))
{
    // Request paths are appended with a leading slash, so a host ending in one would give a double
    // slash. The loop removes several: "host//" becomes "host".
    while (m_environment.graphHost.endsWith(u'/'))
        m_environment.graphHost.chop(1);
}

QString OutlookPlugin::systemPromptFragment() const
{
    return fragmentText;
}

// Finds one recipient, or explains why not. A contact found or an ambiguous name ends the search
// at once; only an unknown name moves on to the second directory. The caller still has to check
// that the address is a single one.
QCoro::Task<OutlookPlugin::ResolveOutcome> OutlookPlugin::resolveOne(QString query, QString contextHint,
                                                                     std::optional<MessageCategory> category)
{
    // The text serves as both address and display name, which later marks it as given literally.
    // Nothing about its form is checked here.
    if (query.contains(u'@'))
        co_return Resolved{query, query};
    // The directory of the Microsoft side first; a name it does not know may still be a Gmail contact.
    for (const QString &lookup : {channel, QStringLiteral("gmail")}) {
        const ContactResolution resolution = co_await m_resolver.resolve(query, lookup, contextHint, category);
        switch (resolution.kind()) {
        case ContactResolution::Kind::resolved: {
            const ResolvedContact &contact = *resolution.contact();
            // A contact without a stored address ends the search too: the second directory is not
            // asked for someone already identified.
            if (!contact.gmailAddress)
                co_return failure(
                    RecipientCopy::noAddress(contact),
                    {{QStringLiteral("error"), QStringLiteral("no_address")}, {QStringLiteral("contact"), contact.id}});
            co_return Resolved{*contact.gmailAddress, contact.displayName};
        }
        case ContactResolution::Kind::needsDisambiguation:
            co_return RecipientCopy::ambiguousExecution(query, resolution.candidates());
        case ContactResolution::Kind::notFound:
            // Leaves the switch, not the loop, so the next directory is tried.
            break;
        }
    }
    // Reached only when both directories answered that the name is unknown.
    co_return RecipientCopy::notFoundExecution(query);
}

QCoro::Task<ActionExecution> OutlookPlugin::execute(TagFields fields, PolicyContext context)
{
    const QString to = fields.value(QStringLiteral("to")).trimmed();
    const QString body = fields.value(QStringLiteral("body")).trimmed();
    const QString cc = fields.value(QStringLiteral("cc")).trimmed();
    const std::optional<MessageCategory> category = RecipientCopy::tagCategory(fields);
    // An empty answer means both fields are present; otherwise it names what is missing and goes
    // into the error line.
    if (const QString missing = TagFieldRules::missingRecipientOrMessage(to, body); !missing.isEmpty())
        co_return ActionExecution::failed(TagFieldRules::errorLine(QStringLiteral("Outlook"), missing),
                                          QStringLiteral("missing_fields"));
    // Settled before the hint is built and before a route is chosen, so the resolver, the mail and
    // the success line all use the same subject.
    QString subject = fields.value(QStringLiteral("subject")).trimmed();
    if (subject.isEmpty())
        subject = TagProposalParser::deriveSubject(body);
    // Subject and body together give the resolver words to tell contacts of the same name apart.
    const QString hint = subject + u' ' + body;

    const ResolveOutcome primary = co_await resolveOne(to, hint, category);
    // The refusal is already complete, with its line and metadata, so it is returned unchanged.
    if (const auto *refused = std::get_if<ActionExecution>(&primary))
        co_return *refused;
    const Resolved recipient = std::get<Resolved>(primary);
    // A contact's stored address, or a "to" holding more than one, must not become several recipients.
    if (!MailComposition::isOneAddrSpec(recipient.address))
        co_return invalidAddress("to");

    QStringList ccAddresses;
    // Empty pieces are dropped by the split and blank ones by the test below, so "a@x, ,b@x,"
    // gives two addresses. One entry that can't be resolved, or isn't a single address, refuses
    // the whole mail rather than sending it with fewer copies.
    for (const QString &piece : cc.split(u',', Qt::SkipEmptyParts)) {
        const QString query = piece.trimmed();
        if (query.isEmpty())
            continue;
        const ResolveOutcome resolved = co_await resolveOne(query, hint, category);
        if (const auto *refused = std::get_if<ActionExecution>(&resolved))
            co_return *refused;
        const QString address = std::get<Resolved>(resolved).address;
        if (!MailComposition::isOneAddrSpec(address))
            co_return invalidAddress("cc");
        ccAddresses.append(address);
    }

    // An unset function counts as the direct route; calling an empty std::function would throw.
    if (m_environment.sendViaBackend && m_environment.sendViaBackend()) {
        // GCC 12 mishandles braced temporaries in a co_await's arguments: build the request first.
        OrgSend send{recipient.displayName,
                     recipient.address,
                     ccAddresses,
                     subject,
                     body,
                     {},
                     {},
                     fields.value(PluginDispatch::idempotencyKeyField).trimmed()};
        // A key supplied with the tag is kept, so repeating the same tag repeats its key. Only a
        // blank one is replaced with a random key.
        if (send.idempotencyKey.isEmpty())
            send.idempotencyKey = randomKey();
        co_return co_await sendViaBackend(std::move(send), std::move(context));
    }

    // No account is named, and the failure handling below passes none either, so a rejected token
    // is invalidated under the same account it was requested for.
    const TokenOutcome token = co_await accessToken(std::nullopt, std::move(context));
    if (const auto *refused = std::get_if<ActionExecution>(&token))
        co_return *refused;
    // Refers into the outcome above, which stays in the coroutine's frame across the awaits.
    const QString &bearer = std::get<QString>(token);

    std::optional<ProviderCallError> error;
    try {
        co_await sendMail(bearer, recipient.address, ccAddresses, subject, body);
    } catch (const ProviderCallError &thrown) {
        error = thrown;
    }
    if (error)
        co_return graphCallFailure(*error, std::nullopt);
    // A literal address has itself as display name, so nothing is recorded for it. "Tamsin"
    // resolved to "Tamsin Vale" is recorded; typing "Tamsin Vale" in full is not, as the two texts
    // match.
    if (recipient.displayName != to)
        m_resolver.recordConfirmation(to, channel, recipient.address);
    co_return ActionExecution{true,
                              QStringLiteral("_\u2713 Emailed ") + recipient.displayName
                                  + QStringLiteral(" via Outlook: ") + subject + u'_',
                              {{QStringLiteral("recipient"), recipient.displayName},
                               {QStringLiteral("cc_count"), QString::number(ccAddresses.size())}}};
}

// Takes a finished address, so no name look-up happens. Given a message id, the direct route tries
// a threaded reply first and falls back to a new mail for certain refusals; the backend gets the
// id and handles the whole send.
QCoro::Task<ActionExecution> OutlookPlugin::sendCatchupReply(QString to, QString subject, QString body,
                                                             std::optional<QString> replyToMessageId,
                                                             std::optional<QString> account, PolicyContext context)
{
    if (!MailComposition::isOneAddrSpec(to))
        co_return invalidAddress("to");
    if (m_environment.sendViaBackend && m_environment.sendViaBackend()) {
        // The address also stands in for the name, and the copy list is empty. The key is new on
        // each call, so two calls count as two sends.
        OrgSend send{to, to, {}, subject, body, replyToMessageId, account, randomKey()};
        co_return co_await sendViaBackend(std::move(send), std::move(context));
    }

    const TokenOutcome token = co_await accessToken(account, std::move(context));
    if (const auto *refused = std::get_if<ActionExecution>(&token))
        co_return *refused;
    const QString &bearer = std::get<QString>(token);

    // Starts as not threaded and changes only after Graph accepted the reply. A fallback therefore
    // ends with "false" plus the status that caused it.
    QHash<QString, QString> metadata{{QStringLiteral("recipient"), to},
                                     {QStringLiteral("threaded"), QStringLiteral("false")}};
    std::optional<ProviderCallError> error;
    // An empty id counts as no id and goes straight to a new mail.
    const bool threaded = replyToMessageId && !replyToMessageId->isEmpty();
    const QStringList noCc;
    try {
        if (threaded) {
            co_await replyInThread(bearer, *replyToMessageId, body);
            metadata.insert(QStringLiteral("threaded"), QStringLiteral("true"));
        } else {
            co_await sendMail(bearer, to, noCc, subject, body);
        }
    } catch (const ProviderCallError &thrown) {
        // Kept for later because co_await is not allowed inside a handler, and the fallback has to
        // await a second send.
        error = thrown;
    }
    // Graph does not know the id: the answer still reaches the person, as a new message.
    if (error && threaded && error->kind() == ProviderCallError::Kind::http
        && OutlookGraphMail::shouldFallBackToSendMail(error->code(), error->text())) {
        // Only a refusal with an HTTP status gets here. A lost answer must not, since the reply
        // may have gone out and a second send could deliver it twice. A 404 is noted as
        // reply_http_404.
        metadata.insert(QStringLiteral("fallback"), QStringLiteral("reply_http_%1").arg(error->code()));
        // Clears the reply's error; otherwise a fallback that succeeds would still be reported as
        // a failure below.
        error.reset();
        try {
            co_await sendMail(bearer, to, noCc, subject, body);
        } catch (const ProviderCallError &thrown) {
            error = thrown;
        }
    }
    if (error)
        co_return graphCallFailure(*error, account);
    co_return ActionExecution{true, repliedLine(to), metadata};
}

// Turns every failure to get a credential into a refusal, so callers test the variant and need no
// handler of their own. The exception is kept first and worded after the handler has ended.
QCoro::Task<OutlookPlugin::TokenOutcome> OutlookPlugin::accessToken(std::optional<QString> account,
                                                                    PolicyContext context)
{
    std::exception_ptr failed;
    try {
        const MintedCredential credential = co_await m_tokens.credential(std::move(account), std::move(context));
        co_return credential.accessToken;
    } catch (...) {
        failed = std::current_exception();
    }
    co_return authFailure(failed);
}

// Shared end of both direct sends. The account must be the one the token was requested for, as it
// selects what is invalidated.
ActionExecution OutlookPlugin::graphCallFailure(const ProviderCallError &error, const std::optional<QString> &account)
{
    if (error.kind() == ProviderCallError::Kind::unauthorized) {
        // Without this, a later send could be given the same rejected token from the cache. Other
        // failures say nothing about the token and leave it in place.
        m_tokens.invalidate(account);
        return ActionExecution::failed(rejectedTokenLine, QStringLiteral("unauthorized"));
    }
    return graphFailure(error);
}

// Copies the fields into the backend's request and reports its outcome. No token is requested
// here, and the name is used only for the lines shown to the user.
QCoro::Task<ActionExecution> OutlookPlugin::sendViaBackend(OrgSend send, PolicyContext context)
{
    OrgSendRequest request;
    request.provider = QStringLiteral("microsoft");
    request.to = {send.to};
    request.cc = send.cc;
    request.subject = send.subject;
    request.body = send.body;
    request.inReplyToMessageId = send.inReplyToMessageId;
    request.account = send.account;
    request.idempotencyKey = send.idempotencyKey;

    OrgPolicyClient client;
    std::exception_ptr failed;
    // Changes only the metadata code, "policy_blocked" against "backend_send"; the visible text
    // comes from the stored exception in both cases.
    bool blocked = false;
    try {
        // The request is given away here, while the original fields stay intact for the success
        // line.
        co_await client.send(std::move(request), std::move(context));
    } catch (const PolicyBlock &) {
        failed = std::current_exception();
        blocked = true;
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        co_return ActionExecution::failed(OrgSendOutcome::failureCopy(failed),
                                          blocked ? QStringLiteral("policy_blocked") : QStringLiteral("backend_send"));
    }
    // Has the same wording as a direct send; the "route" entry is what shows that the backend sent
    // it.
    co_return ActionExecution{true,
                              QStringLiteral("_\u2713 Emailed ") + send.name + QStringLiteral(" via Outlook: ")
                                  + send.subject + u'_',
                              {{QStringLiteral("recipient"), send.name},
                               {QStringLiteral("cc_count"), QString::number(send.cc.size())},
                               {QStringLiteral("route"), QStringLiteral("backend")}}};
}

// Posts a new mail and returns only if Graph accepted it; otherwise a ProviderCallError goes to
// the caller. Parameters are taken by value so they stay alive while the coroutine is suspended.
QCoro::Task<void> OutlookPlugin::sendMail(QString token, QString to, QStringList cc, QString subject, QString body)
{
    // Graph wants each address wrapped in two objects, for the main recipient and for copies
    // alike.
    const auto recipient = [](const QString &address) {
        return QJsonObject{{QStringLiteral("emailAddress"), QJsonObject{{QStringLiteral("address"), address}}}};
    };
    QJsonObject message{{QStringLiteral("subject"), subject},
                        {QStringLiteral("body"),
                         QJsonObject{{QStringLiteral("contentType"), QStringLiteral("Text")},
                                     {QStringLiteral("content"), withFooter(body)}}},
                        {QStringLiteral("toRecipients"), QJsonArray{recipient(to)}}};
    // The key is left out entirely when there are no copies.
    if (!cc.isEmpty()) {
        QJsonArray ccRecipients;
        for (const QString &address : cc)
            ccRecipients.append(recipient(address));
        message.insert(QStringLiteral("ccRecipients"), ccRecipients);
    }
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(m_environment.graphHost + QStringLiteral("/v1.0/me/sendMail"));
    // Asking for a saved copy is also what makes the advice to look in Sent Items useful after a
    // lost answer.
    request.setJsonBody(
        QJsonDocument(QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("saveToSentItems"), true}}));
    qCDebug(Log::app, "OutlookPlugin.sendMail: sending to %s", qUtf8Printable(to));
    requireAccepted(co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token()));
}

// Sends only the comment: Graph takes the recipient and subject from the message being answered,
// so the caller's subject has no effect on this path.
QCoro::Task<void> OutlookPlugin::replyInThread(QString token, QString messageId, QString comment)
{
    const std::optional<QUrl> url = OutlookGraphMail::replyURL(messageId, m_environment.graphHost);
    // Thrown before any request is made, in the form of a 404, so the caller puts it through the
    // same fallback test as a refusal from Graph.
    if (!url)
        throw ProviderCallError::http(404, QStringLiteral("blank message id"));
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.setHeader("Prefer", OutlookGraphMail::preferImmutableIds.toUtf8());
    request.setJsonBody(QJsonDocument(QJsonObject{{QStringLiteral("comment"), withFooter(comment)}}));
    requireAccepted(co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token()));
}

} // namespace quillstead
