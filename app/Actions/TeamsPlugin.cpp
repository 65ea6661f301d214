/*
 * Sends one Teams chat message through Microsoft Graph and turns the outcome into a result line
 * plus a small map of details. Control runs in a fixed order: check the fields, get a credential,
 * turn the recipient text into a user id, open the one-to-one chat, post into it. Each step needs
 * what the one before it gave, and the first that fails ends the run. The Graph helpers report
 * trouble by throwing TeamsError, which their callers catch and turn into a failed
 * ActionExecution. The token is passed from call to call and not kept in the plugin.
 */
#include "app/Actions/TeamsPlugin.h"

#include "app/Actions/MicrosoftTokenService.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Actions/Plugins/RecipientCopy.h"
#include "core/Actions/Plugins/TeamsGraph.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/ForeignAnswer.h"
#include "core/Services/Http/ProviderCall.h"

#include <QJsonDocument>

namespace quillstead {

namespace {

// Used both to resolve a name and to record the confirmed choice, so the two must stay the same
// value.
const QString channel = QStringLiteral("teams");
const QString idPrefix = QStringLiteral("microsoft:");

// The tag names here must match the field names execute reads: with <to> or <body> renamed on one
// side only, the tag would end as missing_fields.
const QString fragmentText = QStringLiteral(
    "To send a Microsoft Teams 1:1 chat, emit this tag inline:\n"
    "<teams>\n"
    "<to>person name OR email</to>\n"
    "<body>message text</body>\n"
    "<context>work | personal | family | unknown</context>\n"
    "</teams>\n"
    "Use this when the user is on Microsoft Teams and would normally chat someone there. Names are resolved against "
    "the user's Microsoft directory + saved contacts. An email address (or UPN) is also accepted as <to>.");

// The id after "microsoft:", when the text is such an id.
std::optional<QString> explicitId(const QString &text)
{
    // The size test turns away a bare prefix, so an empty id is never returned: "microsoft:abc"
    // gives "abc", while "microsoft:" gives none and is then treated as a name.
    if (!text.startsWith(idPrefix) || text.size() == idPrefix.size())
        return std::nullopt;
    return text.mid(idPrefix.size());
}

// Takes a TeamsError of whatever kind a lookup threw, so the line shown is the caller's and only
// "detail" tells the causes apart.
ActionExecution lookupFailed(const QString &line, const TeamsError &error)
{
    return {false,
            line,
            {{QStringLiteral("error"), QStringLiteral("graph_lookup_failed")},
             {QStringLiteral("detail"), error.description()}}};
}

} // namespace

// The Graph host is read once, here; a later change of configuration does not reach an existing
// instance.
TeamsPlugin::TeamsPlugin(const PluginServices &services)
    : TeamsPlugin(MicrosoftTokenService::shared(), services.resolver, ProviderHosts::configured().graph)
{
}

TeamsPlugin::TeamsPlugin(ProviderTokenSource &tokens, ContactResolving &resolver, QString graphHost)
    : m_tokens(tokens)
    , m_resolver(resolver)
    , m_graphHost(std::move(graphHost))
{
    while (m_graphHost.endsWith(u'/'))
        m_graphHost.chop(1);
}

QString TeamsPlugin::systemPromptFragment() const
{
    return fragmentText;
}

QCoro::Task<ActionExecution> TeamsPlugin::execute(TagFields fields, PolicyContext context)
{
    // Trimming comes before the empty test, so a field of blanks counts as missing and no token is
    // asked for.
    const QString to = fields.value(QStringLiteral("to")).trimmed();
    const QString body = fields.value(QStringLiteral("body")).trimmed();
    const std::optional<MessageCategory> category = RecipientCopy::tagCategory(fields);
    if (to.isEmpty() || body.isEmpty())
        co_return ActionExecution::failed(QStringLiteral("_\u2717 Teams failed: missing recipient or body_"),
                                          QStringLiteral("missing_fields"));

    // The exception is stored and the reply built after the handler; past this block, exactly one
    // of the two is set.
    std::optional<MintedCredential> credential;
    std::exception_ptr tokenFailure;
    try {
        credential = co_await m_tokens.credential(std::nullopt, std::move(context));
    } catch (...) {
        tokenFailure = std::current_exception();
    }
    if (!credential)
        co_return ActionExecution{
            false,
            TokenMintExchange::meansNotConnected(tokenFailure)
                ? QStringLiteral("_\u2717 Microsoft not connected (open Integrations to connect)_")
                : QStringLiteral("_\u2717 Teams failed: ") + TokenMintExchange::failureText(tokenFailure) + u'_',
            {{QStringLiteral("error"), QStringLiteral("no_token")},
             {QStringLiteral("detail"), TokenMintExchange::failureText(tokenFailure)}}};
    // Decided from the credential alone, before the recipient is resolved or Graph is called.
    if (credential->accountType == QLatin1String("personal"))
        co_return ActionExecution::failed(
            QStringLiteral("_\u2717 Teams isn't available on personal Microsoft accounts. Use Outlook instead._"),
            QStringLiteral("personal_account_no_teams"));

    // The credential has to come first because an address lookup needs its token. The message body
    // goes along as the resolver's context hint.
    const ResolveOutcome resolved = co_await resolveTarget(to, credential->accessToken, body, category);
    if (const auto *refused = std::get_if<ActionExecution>(&resolved))
        co_return *refused;
    const Target target = std::get<Target>(resolved);

    QString chatId;
    std::optional<TeamsError> failure;
    // Both steps share one handler, so a chat may already have been opened when the post fails;
    // the failed result carries no chat id.
    try {
        chatId = co_await ensureOneOnOneChat(credential->accessToken, target.userId);
        co_await postMessage(credential->accessToken, chatId, body);
    } catch (const TeamsError &error) {
        failure = error;
    }
    if (failure) {
        qCInfo(Log::app, "TeamsPlugin.execute: send failed: %s", qUtf8Printable(failure->rendering()));
        if (failure->kind() == TeamsError::Kind::unauthorized) {
            // The whole cache: the next Microsoft action mints afresh.
            m_tokens.invalidate(std::nullopt);
            co_return ActionExecution::failed(
                QStringLiteral("_\u2717 Microsoft rejected our token. Reconnect Microsoft in the dashboard._"),
                QStringLiteral("unauthorized"));
        }
        co_return ActionExecution::failed(QStringLiteral("_\u2717 Teams to ") + target.label
                                              + QStringLiteral(" failed: ") + failure->description() + u'_',
                                          failure->rendering());
    }
    // A label equal to the typed text teaches nothing: explicit ids and addresses come back as
    // typed and are skipped. "Ann" resolved to "Ann Lee" is recorded, and only after the message
    // has gone.
    if (target.label != to)
        m_resolver.recordConfirmation(to, channel, target.userId);
    co_return ActionExecution{true,
                              QStringLiteral("_\u2713 Teams message sent to ") + target.label + u'_',
                              {{QStringLiteral("recipient"), target.label},
                               {QStringLiteral("tenant"), credential->tenantId},
                               {QStringLiteral("chat_id"), chatId}}};
}

QCoro::Task<TeamsPlugin::ResolveOutcome> TeamsPlugin::resolveTarget(QString query, QString token, QString contextHint,
                                                                    std::optional<MessageCategory> category)
{
    // The prefix is tested before the "@", so "microsoft:a@b" is used as the id "a@b" with no
    // lookup.
    if (const std::optional<QString> id = explicitId(query))
        co_return Target{*id, query};

    std::optional<TeamsError> failure;
    // An address goes straight to Graph and bypasses the contact resolver; it stays the label too.
    if (query.contains(u'@')) {
        QString userId;
        try {
            userId = co_await lookupUserId(token, query);
        } catch (const TeamsError &error) {
            failure = error;
        }
        if (failure)
            co_return lookupFailed(QStringLiteral("_\u2717 ") + query
                                       + QStringLiteral(" isn't a known Microsoft user in this tenant_"),
                                   *failure);
        co_return Target{userId, query};
    }

    const ContactResolution resolution = co_await m_resolver.resolve(query, channel, contextHint, category);
    switch (resolution.kind()) {
    case ContactResolution::Kind::notFound:
        co_return RecipientCopy::notFoundExecution(query);
    case ContactResolution::Kind::needsDisambiguation:
        co_return RecipientCopy::ambiguousExecution(query, resolution.candidates());
    case ContactResolution::Kind::resolved:
        break;
    }
    // The switch returns for the other two kinds, so a contact is expected here.
    const ResolvedContact contact = *resolution.contact();
    // A prefixed contact id already holds the Graph user id and saves a lookup. Otherwise the
    // address on file is the only way to one, and a contact without it is refused.
    if (const std::optional<QString> id = explicitId(contact.id))
        co_return Target{*id, contact.displayName};
    if (!contact.gmailAddress)
        co_return ActionExecution{
            false,
            QStringLiteral("_\u2717 ") + contact.displayName + QStringLiteral(" has no Microsoft address on file_"),
            {{QStringLiteral("error"), QStringLiteral("no_email")}, {QStringLiteral("contact"), contact.id}}};
    QString userId;
    try {
        userId = co_await lookupUserId(token, *contact.gmailAddress);
    } catch (const TeamsError &error) {
        failure = error;
    }
    if (failure)
        co_return lookupFailed(QStringLiteral("_\u2717 ") + contact.displayName
                                   + QStringLiteral(" isn't in your Microsoft tenant_"),
                               *failure);
    co_return Target{userId, contact.displayName};
}

// Parameters are taken by value because a coroutine can outlive its caller's temporaries. With no
// body given, as for the GET calls, no JSON is set.
QCoro::Task<HttpResponse> TeamsPlugin::request(QByteArray method, QUrl url, QString token,
                                               std::optional<QJsonObject> body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    if (body)
        request.setJsonBody(QJsonDocument(*body));
    co_return co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token());
}

QCoro::Task<QString> TeamsPlugin::lookupUserId(QString token, QString address)
{
    // An address that cannot be one path segment names no user.
    const std::optional<QUrl> url = TeamsGraph::userUrl(m_graphHost, address);
    // Reported like a user Graph does not know, without a request being sent.
    if (!url)
        throw TeamsError::notFound();
    const HttpResponse response = co_await request("GET", *url, std::move(token), std::nullopt);
    co_return TeamsGraph::readId(response.status, response.body, true, response.errorString);
}

QCoro::Task<QString> TeamsPlugin::ensureOneOnOneChat(QString token, QString otherUserId)
{
    // Asked on every send: the signed-in user is whoever the token belongs to now.
    const HttpResponse me = co_await request("GET", TeamsGraph::meUrl(m_graphHost), token, std::nullopt);
    // The chat is created from both ids, so a failure to read the user's own id stops here, before
    // the POST.
    const QString meId = TeamsGraph::readId(me.status, me.body, false, me.errorString);
    // Graph answers with the existing chat when these two already have one.
    const HttpResponse chat = co_await request("POST", TeamsGraph::chatsUrl(m_graphHost), std::move(token),
                                               TeamsGraph::chatBody(m_graphHost, meId, otherUserId));
    co_return TeamsGraph::readId(chat.status, chat.body, false, chat.errorString);
}

QCoro::Task<void> TeamsPlugin::postMessage(QString token, QString chatId, QString text)
{
    const std::optional<QUrl> url = TeamsGraph::messagesUrl(m_graphHost, chatId);
    // Nothing has been sent at this point, so the error carries -1 in place of an HTTP status.
    if (!url)
        throw TeamsError::http(-1, QStringLiteral("bad chat id"));
    const HttpResponse response = co_await request("POST", *url, std::move(token), TeamsGraph::messageBody(text));
    // Tested ahead of the status, so that a lost answer keeps its own error and is not judged as
    // an ordinary reply.
    if (response.answerLost())
        throw TeamsError::answerLost();
    // A success status is necessary but not enough: a 200 whose body is {} or {"id": 5} passes
    // here and is still thrown as foreign below, since the id must be a string.
    TeamsGraph::requireSuccess(response.status, response.body, response.errorString);
    // Only the posted message, with its id, says it went.
    if (ForeignAnswer::isPage(response) || !JsonObjectDecoding::object(response.body)
        || !JsonObjectDecoding::object(response.body)->value(QLatin1String("id")).isString())
        throw TeamsError::foreign(response.status);
}

} // namespace quillstead
