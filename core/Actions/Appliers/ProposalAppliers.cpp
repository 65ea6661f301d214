/*
 * Carries out approved changes through the backend (Gmail edits, Linear issues, custom
 * integrations) and turns what comes back into a payload status and a sentence for the person. An
 * apply method marks its payload executing, builds a JSON body and sends it through
 * integrationsPost, connectCall or cognitoRequest, which all end in routedRequest. That one shows
 * the answer to the policy observer and throws when there is none; the layers above catch and turn
 * the exception into text. Direct provider calls take another path: providerPost sends and
 * requireSuccess sorts the answer into a ProviderCallError. The calls share the two base URLs, the
 * token sources and the lifetime token set up by the constructor.
 */
#include "core/Actions/Appliers/ProposalAppliers.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Http/FailureSentence.h"
#include "core/Services/Http/ForeignAnswer.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Http/ProviderCall.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillstead {

namespace {

const QString &notDeployed = IntegrationsCopy::notDeployed;
const QString invalidBase = QStringLiteral("Invalid API base URL.");
const QString &signInFirst = IntegrationsCopy::signInFirst;
// Both paths are called on m_contactsBase, not on m_integrationsBase, which serves
// integrationsPost. Each is used twice, once for the endpoint check and once for the call, so the
// two cannot drift apart.
const QString connectPath = QStringLiteral("/v1/integrations/connect");
const QString writePath = QStringLiteral("/v1/integrations/write");

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The description of a failure that reached an applier from the backend layer or elsewhere.
QString describe(const std::exception &error)
{
    if (const auto *backend = dynamic_cast<const BackendError *>(&error))
        return backend->failure().message;
    return QString::fromUtf8(error.what());
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Frame

FailureKind ProviderCallError::familyKind(Kind kind)
{
    // Runs while the base class is being built, before m_kind is set, so it is static and works
    // from its argument alone. A refused token counts as http here, and so does a "bad url" with
    // code -1; only kind() and code() still tell them apart.
    switch (kind) {
    case Kind::http:
    case Kind::unauthorized:
        return FailureKind::http;
    case Kind::transport:
        return FailureKind::transport;
    case Kind::answerLost:
        return FailureKind::answerLost;
    case Kind::foreign:
        return FailureKind::foreignAnswer;
    }
    return FailureKind::transport;
}

// A short technical text, unlike sentence(), which is worded for the person. The kinds that carry
// no text, unauthorized and foreign, give a fixed phrase, the latter with its status.
QString ProviderCallError::description() const
{
    switch (m_kind) {
    case Kind::http:
        // The text is joined on after arg() has run, so a "%1" inside the provider's own answer
        // stays as it is. Code 500 with the text "quota" gives "HTTP 500: quota".
        return QStringLiteral("HTTP %1: ").arg(m_code) + m_text;
    case Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case Kind::transport:
        return m_text;
    case Kind::answerLost:
        return QStringLiteral("answer lost: ") + m_text;
    case Kind::foreign:
        return QStringLiteral("HTTP %1 that is not the provider's answer").arg(m_code);
    }
    return {};
}

// Picks the sentence by kind, and within http by the code: -1 reads as an invalid path, 200 as an
// answer that could not be decoded, and 404 as that status with m_text offered as the reason.
QString ProviderCallError::sentence(const QString &who) const
{
    switch (m_kind) {
    case Kind::http:
        // A negative code is a request that was never sent; a 2xx one an answer that could not be read.
        if (m_code < 0)
            return FailureSentence::of(FailureKind::invalidPath);
        // Reached by an http error that was raised with a success code. requireSuccess does not
        // raise one, since it gives a 2xx web page the kind foreign.
        if (m_code >= 200 && m_code <= 299)
            return FailureSentence::of(FailureKind::decode, 0, QNetworkReply::NoError, who);
        return FailureSentence::withReason(FailureSentence::of(FailureKind::http, m_code, QNetworkReply::NoError, who),
                                           m_text, who);
    case Kind::unauthorized:
        // The unauthorized kind keeps code 0 and covers both 401 and 403, so the status is written
        // in here. A 403 therefore reads to the person as a 401 does.
        return FailureSentence::of(FailureKind::http, 401, QNetworkReply::NoError, who);
    case Kind::answerLost:
        return FailureSentence::of(FailureKind::answerLost, 0, QNetworkReply::NoError, who);
    case Kind::foreign:
        return FailureSentence::of(FailureKind::foreignAnswer, 0, QNetworkReply::NoError, who);
    case Kind::transport:
        // Leaves the switch for the return below, which needs no text from the transport: m_text
        // appears in description() only.
        break;
    }
    return FailureSentence::of(FailureKind::transport, 0, QNetworkReply::NoError, who);
}

// The two mints are built from m_integrationsBase, not from the raw argument, so that member has
// to stay declared before them in the class: members are initialised in declaration order,
// whatever the order of this list. m_cronJobs takes the uncleaned URL.
ProposalAppliers::ProposalAppliers(const QString &integrationsBaseURL, const QString &contactsBaseURL,
                                   ProviderHosts hosts, LocalNotificationCenter *notifications,
                                   ProviderTokenSources sources)
    : m_integrationsBase(cleanedBaseURL(integrationsBaseURL))
    , m_contactsBase(cleanedBaseURL(contactsBaseURL))
    , m_hosts(std::move(hosts))
    , m_notifications(notifications)
    , m_googleTokens(BackendTokenMint::Provider::google, m_integrationsBase)
    , m_microsoftTokens(BackendTokenMint::Provider::microsoft, m_integrationsBase)
    , m_sources(sources)
    , m_cronJobs(contactsBaseURL)
{
}

// Decides on each call, so a source given at construction wins over the appliers' own mint. A
// value other than google takes the Microsoft branch. When the result is an own mint, the
// reference is good only as long as this object lives.
ProviderTokenSource &ProposalAppliers::tokens(TokenProvider provider)
{
    if (provider == TokenProvider::google)
        return m_sources.google ? *m_sources.google : static_cast<ProviderTokenSource &>(m_googleTokens);
    return m_sources.microsoft ? *m_sources.microsoft : static_cast<ProviderTokenSource &>(m_microsoftTokens);
}

// Turns a thrown credential error into text, so a caller needs no try block. On failure the token
// stays empty and `failure` is set; test `failure` before using the token.
QCoro::Task<ProposalAppliers::GoogleCredential> ProposalAppliers::googleCredentialOrFail(std::optional<QString> account,
                                                                                         PolicyContext context)
{
    GoogleCredential google;
    try {
        const BackendTokenMint::Credential credential
            = co_await tokens(TokenProvider::google).credential(account, context);
        google.token = credential.accessToken;
    } catch (...) {
        // std::current_exception() holds the error only while the handler runs, so the text is
        // made here and not after the block. The re-authentication message is passed along for
        // credentialFailureText to use.
        google.failure
            = TokenMintExchange::credentialFailureText(std::current_exception(), googleReauthMessage(account));
    }
    co_return google;
}

QString ProposalAppliers::googleReauthMessage(const std::optional<QString> &accountEmail)
{
    // An absent account and an empty one are the same case: the general message is used, as there
    // is no name to put into the longer one.
    if (!accountEmail || accountEmail->isEmpty())
        return QStringLiteral("Google sign-in expired \u2014 reconnect Google in Settings.");
    return QStringLiteral("Google access for ") + *accountEmail
        + QStringLiteral(" expired \u2014 reconnect that account in Settings.");
}

// The arguments are taken by value because the coroutine can be suspended while the request runs,
// and references to a caller's temporaries could be gone by then.
QCoro::Task<QByteArray> ProposalAppliers::providerPost(QString urlString, QString bearer, QJsonObject json,
                                                       QList<std::pair<QByteArray, QByteArray>> headers)
{
    const QUrl url(urlString, QUrl::StrictMode);
    // The host is tested apart from validity: "/v1/files" is a valid relative URL but names no
    // host. The code -1 marks a request that was never sent, and sentence() depends on it being
    // negative.
    if (!url.isValid() || url.host().isEmpty())
        throw ProviderCallError::http(-1, QStringLiteral("bad url"));
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.setHeader("Content-Type", "application/json");
    // Runs after Content-Type is set, so a caller's header of that name takes the place of the
    // JSON one.
    for (const auto &[name, value] : headers)
        request.setHeader(name, value);
    request.body = compact(json);
    const HttpResponse response
        = co_await ProviderCall::send(std::move(request), std::move(bearer), m_lifetime.token());
    requireSuccess(response);
    co_return response.body;
}

// The order of the tests matters, as each one narrows what the next may assume. Past the last one
// the response is a 2xx that is not a web page; the shape of its body is still for the caller to
// check.
void ProposalAppliers::requireSuccess(const HttpResponse &response)
{
    // Comes before the test for a missing head: a request that went out may have been acted on,
    // and reporting it as transport would say that it never reached the provider.
    if (response.answerLost())
        throw ProviderCallError::answerLost(response.errorString);
    if (!response.headReceived())
        throw ProviderCallError::transport(response.errorString);
    // Must come before the general status test, which would otherwise turn 401 and 403 into plain
    // http errors.
    if (response.status == 401 || response.status == 403)
        throw ProviderCallError::unauthorized();
    // Bytes that do not decode leave the text empty, so the status is still reported without a
    // reason.
    if (!response.isSuccess())
        throw ProviderCallError::http(response.status, decodeUtf8Strict(response.body.left(256)).value_or(QString()));
    if (ForeignAnswer::isPage(response))
        throw ProviderCallError::foreign(response.status);
}

// ------------------------------------------------------------------------------------------------
// The backend with the user's identity token

QCoro::Task<std::pair<QByteArray, int>> ProposalAppliers::cognitoRequest(QString base, QString path, QByteArray method,
                                                                         std::optional<QByteArray> body,
                                                                         PolicyContext context)
{
    // Not a coroutine itself: the route is built at once, and the task returned is the one
    // routedRequest makes.
    return routedRequest(appliersRoute(base, m_lifetime.token()), std::move(path), std::move(method), std::move(body),
                         std::move(context));
}

// The one place where backend calls of these appliers meet the policy observer. A status outside
// 2xx is returned and not thrown, so callers must check it; an exception means there is no answer
// to judge.
QCoro::Task<std::pair<QByteArray, int>> ProposalAppliers::routedRequest(BackendRoute route, QString path,
                                                                        QByteArray method,
                                                                        std::optional<QByteArray> body,
                                                                        PolicyContext context)
{
    BackendRequest request{.method = std::move(method), .path = BackendPath(path), .jsonBody = std::move(body)};
    HttpResponse response;
    try {
        HttpResponse answered = co_await BackendCall::send(std::move(route), std::move(request));
        response = std::move(answered);
    } catch (const BackendError &error) {
        // Singled out so that callers can catch it by type and ask the person to sign in. Other
        // backend errors go on unchanged through the bare throw, keeping their failure kind.
        if (error.failureKind() == FailureKind::notSignedIn)
            throw CognitoCallError();
        throw;
    }
    // Runs before the caller looks at the status, so refusals are observed as well as successes.
    // An exception above skips it.
    PolicyResponseObserver::observe(response.status, response.body, context);
    co_return std::make_pair(response.body, response.status);
}

// Returns either a body or a failure text and lets no std::exception out. The texts come from the
// caller, so Gmail and Linear share the control flow and differ only in wording.
QCoro::Task<ProposalAppliers::IntegrationsAnswer> ProposalAppliers::integrationsPost(QString path, QByteArray body,
                                                                                     BackendTexts texts,
                                                                                     PolicyContext context)
{
    if (m_integrationsBase.isEmpty())
        co_return IntegrationsAnswer{std::nullopt, notDeployed};
    // Checked before the route is built, so a base that cannot form an endpoint gets its own
    // message and nothing is sent.
    if (!BackendCall::endpoint(m_integrationsBase, path))
        co_return IntegrationsAnswer{std::nullopt, invalidBase};
    BackendRoute route = appliersRoute(m_integrationsBase, m_lifetime.token());
    // The route made above is replaced whole, so the base URL has to be set again on the new one.
    if (m_integrationsBearer == IntegrationsBearer::storedAccessToken) {
        route = integrationsAccessRoute(m_lifetime.token());
        route.baseURL = m_integrationsBase;
        route.jsonContentTypeAlways = true;
    }
    try {
        const std::pair<QByteArray, int> result
            = co_await routedRequest(std::move(route), path, QByteArrayLiteral("POST"), std::move(body), context);
        const int status = result.second;
        if (status >= 200 && status <= 299) {
            // An empty success is the backend's "done" for a change that reports nothing back.
            if (!result.first.trimmed().isEmpty() && !JsonObjectDecoding::object(result.first))
                co_return IntegrationsAnswer{std::nullopt,
                                             texts.failedPrefix + QStringLiteral(". ")
                                                 + FailureSentence::of(FailureKind::foreignAnswer)};
            // The body can be present and empty, for example after a 204. Callers must test
            // whether the optional holds a value, not whether the bytes are empty.
            co_return IntegrationsAnswer{result.first, {}};
        }
        // Only statuses outside 2xx get here. The listed ones have advice of their own; a 500
        // gives the prefix, ". " and the general sentence for that status.
        QString failure;
        switch (status) {
        case 401:
        case 403:
            failure = texts.rejectedToken;
            break;
        case 404:
            failure = texts.notConnected;
            break;
        case 429:
            failure = texts.rateLimited;
            break;
        default:
            failure = texts.failedPrefix + QStringLiteral(". ") + FailureSentence::of(FailureKind::http, status);
        }
        co_return IntegrationsAnswer{std::nullopt, failure};
    } catch (const CognitoCallError &) {
        co_return IntegrationsAnswer{std::nullopt, signInFirst};
    } catch (const BackendError &error) {
        // The flag is what lets a caller tell "may have happened" from "failed", since both come
        // back without a body.
        if (error.failureKind() == FailureKind::answerLost)
            co_return IntegrationsAnswer{std::nullopt,
                                         FailureSentence::mayHaveGoneThrough(FailureSentence::theServer,
                                                                             texts.mayHaveHappened, texts.whereToCheck),
                                         true};
        if (error.failureKind() == FailureKind::cancelled && texts.noResponse) {
            // routedRequest threw before it could observe anything, so the missing answer is
            // reported here, as status -1 with an empty body.
            PolicyResponseObserver::observe(-1, QByteArray(), context);
            co_return IntegrationsAnswer{std::nullopt, *texts.noResponse};
        }
        co_return IntegrationsAnswer{std::nullopt,
                                     texts.failedPrefix + QStringLiteral(". ") + FailureSentence::of(error)};
    } catch (const std::exception &error) {
        // This handler has to stay last, because it takes whatever derives from std::exception and
        // would hide the more exact ones above it.
        co_return IntegrationsAnswer{std::nullopt, texts.failedPrefix + QStringLiteral(": ") + describe(error)};
    }
}

QCoro::Task<ApplyOutcome> ProposalAppliers::applyGmailModify(GmailModifyProposalPayload &payload, PolicyContext context)
{
    // Set before the first co_await, so the payload reads executing for as long as the request is
    // under way.
    payload.status = ProposalStatus::executing;
    // Named arguments, not temporaries of the awaited expression: GCC 12 mishandles those.
    BackendTexts texts{QStringLiteral("Gmail rejected the token. Reconnect Google in the dashboard."),
                       QStringLiteral("Google isn't connected \u2014 connect Gmail in Settings."),
                       QStringLiteral("Too many Gmail actions \u2014 try again in a minute."),
                       QStringLiteral("Couldn't change the messages in Gmail"),
                       QStringLiteral("Couldn't change the messages in Gmail (no response)."),
                       QStringLiteral("the change may have been made"),
                       QStringLiteral("the messages in Gmail")};
    QByteArray body = compact(GmailModifyPlan::requestBody(payload).jsonObject());
    const IntegrationsAnswer answer = co_await integrationsPost(GmailModifyPlan::endpointPath, std::move(body),
                                                                std::move(texts), std::move(context));
    if (!answer.body)
        co_return markFailed(payload, answer.failure);
    // An answer of {"modified": 12} hands 12 to wholeNumber. An empty success body parses to an
    // empty object, so wholeNumber gets an undefined value and the change still counts as applied.
    payload.modifiedCount
        = wholeNumber(QJsonDocument::fromJson(*answer.body).object().value(QStringLiteral("modified")));
    co_return markApplied(payload);
}

QCoro::Task<ApplyOutcome> ProposalAppliers::applyLinearIssue(LinearIssueProposalPayload &payload, PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    BackendTexts texts{QStringLiteral("Linear rejected the token. Reconnect Linear in Settings."),
                       QStringLiteral("Linear isn't connected \u2014 connect Linear in Settings."),
                       QStringLiteral("Too many Linear actions \u2014 try again in a minute."),
                       QStringLiteral("Couldn't create the issue in Linear"),
                       QStringLiteral("Couldn't create the issue in Linear (no response)."),
                       QStringLiteral("the issue may have been created"),
                       QStringLiteral("your team's issues in Linear")};
    QByteArray body = compact(LinearIssuePlan::requestBody(payload).jsonObject());
    const IntegrationsAnswer answer = co_await integrationsPost(LinearIssuePlan::endpointPath, std::move(body),
                                                                std::move(texts), std::move(context));
    // Must be asked before the body test: a lost answer has no body either and would end as a
    // plain failure, although the issue may exist.
    if (answer.answerLost)
        co_return markMayHaveGone(payload, answer.failure);
    if (!answer.body)
        co_return markFailed(payload, answer.failure);
    const LinearIssuePlan::CreatedIssue created = LinearIssuePlan::parseCreated(*answer.body);
    // One of the two is enough to point the person to the issue. With neither there is no sign
    // that one was created, so even a 2xx counts as a failure.
    if (!created.identifier && !created.url)
        co_return markFailed(payload,
                             QStringLiteral("Couldn't create the issue in Linear. ")
                                 + FailureSentence::of(FailureKind::foreignAnswer));
    payload.issueIdentifier = created.identifier;
    payload.issueUrl = created.url;
    co_return markApplied(payload);
}

// ------------------------------------------------------------------------------------------------
// Custom integration connections

QCoro::Task<ApplyOutcome> ProposalAppliers::connectCall(QByteArray method, QByteArray body, PolicyContext context)
{
    // Serves both saving (POST) and removing (DELETE) a connection. It knows no payload and only
    // returns an outcome; stamping is left to the caller. The body of a 2xx answer is not read.
    if (m_contactsBase.isEmpty())
        co_return ApplyOutcome::failed(notDeployed);
    if (!BackendCall::endpoint(m_contactsBase, connectPath))
        co_return ApplyOutcome::failed(invalidBase);
    try {
        const std::pair<QByteArray, int> result = co_await cognitoRequest(
            m_contactsBase, connectPath, std::move(method), std::move(body), std::move(context));
        const int status = result.second;
        if (status < 200 || status > 299)
            co_return ApplyOutcome::failed(QStringLiteral("Couldn't save. ")
                                           + FailureSentence::of(FailureKind::http, status));
        co_return ApplyOutcome::applied();
    } catch (const CognitoCallError &) {
        co_return ApplyOutcome::failed(signInFirst);
    } catch (const std::exception &) {
        co_return ApplyOutcome::failed(QStringLiteral("Network error. Try again."));
    }
}

QCoro::Task<ApplyOutcome> ProposalAppliers::applyConnectIntegration(ConnectIntegrationPayload &payload, QString secret,
                                                                    PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    QJsonObject connection{{QStringLiteral("connection_id"), payload.connectionId},
                           {QStringLiteral("name"), payload.name},
                           {QStringLiteral("host"), payload.host},
                           {QStringLiteral("auth_kind"), payload.authKind},
                           {QStringLiteral("auth_name"), payload.authName},
                           {QStringLiteral("auth_template"), payload.authTemplate},
                           {QStringLiteral("secret"), secret}};
    // The three optional fields are sent only when they hold something. An absent value and an
    // empty one look the same to the backend: the key is missing.
    if (payload.capability && !payload.capability->isEmpty())
        connection.insert(QStringLiteral("capability"), *payload.capability);
    if (payload.allowedPaths && !payload.allowedPaths->isEmpty())
        connection.insert(QStringLiteral("allowed_paths"), QJsonArray::fromStringList(*payload.allowedPaths));
    if (payload.objective && !payload.objective->isEmpty())
        connection.insert(QStringLiteral("objective"), *payload.objective);
    QByteArray body = compact(connection);
    const ApplyOutcome outcome = co_await connectCall(QByteArrayLiteral("POST"), std::move(body), std::move(context));
    if (outcome.isApplied())
        co_return markApplied(payload);
    // The text from connectCall goes on the payload, so the card and the returned outcome say the
    // same.
    co_return markFailed(payload, outcome.text);
}

QCoro::Task<ApplyOutcome> ProposalAppliers::disconnectIntegration(QString connectionId, PolicyContext context)
{
    // There is no payload to stamp for a removal, so the outcome of connectCall goes back as it
    // is.
    const QByteArray body = compact(QJsonObject{{QStringLiteral("connection_id"), connectionId}});
    ApplyOutcome outcome = co_await connectCall(QByteArrayLiteral("DELETE"), body, std::move(context));
    co_return outcome;
}

// Each way out stamps the payload and returns the matching outcome. The status in the result stays
// 0 unless the backend answered.
QCoro::Task<ProposalAppliers::WriteOutcome> ProposalAppliers::applyIntegrationWrite(IntegrationWritePayload &payload,
                                                                                    PolicyContext context)
{
    payload.status = ProposalStatus::executing;
    if (m_contactsBase.isEmpty())
        co_return WriteOutcome{markFailed(payload, notDeployed), std::nullopt};
    if (!BackendCall::endpoint(m_contactsBase, writePath))
        co_return WriteOutcome{markFailed(payload, invalidBase), std::nullopt};
    QJsonObject write{{QStringLiteral("connection"), payload.connection},
                      {QStringLiteral("method"), payload.method},
                      {QStringLiteral("path"), payload.path}};
    // A body that is not a JSON object or array sends nothing: a write without the body the
    // assistant meant could change the outside system in another way.
    if (payload.bodyJson && !payload.bodyJson->isEmpty()) {
        // Qt documents hold an object or an array at the top level, so "[1,2]" is sent as an
        // array, while "5" and "{bad" parse to neither and end in the failure below. An absent or
        // empty bodyJson skips this and sends no "body" key.
        const QJsonDocument parsed = QJsonDocument::fromJson(payload.bodyJson->toUtf8());
        if (parsed.isObject())
            write.insert(QStringLiteral("body"), parsed.object());
        else if (parsed.isArray())
            write.insert(QStringLiteral("body"), parsed.array());
        else
            co_return WriteOutcome{markFailed(payload, QStringLiteral("The write's body isn't valid JSON.")),
                                   std::nullopt, 0};
    }
    QByteArray sent = compact(write);
    try {
        const std::pair<QByteArray, int> result = co_await cognitoRequest(
            m_contactsBase, writePath, QByteArrayLiteral("POST"), std::move(sent), std::move(context));
        // The names are references into `result`, which therefore has to outlive their use.
        const auto &[answer, status] = result;
        if (status < 200 || status > 299) {
            const QString integration = QStringLiteral("the integration");
            // The whole answer is decoded first and cut afterwards, so the cut at 160 does not
            // fall inside an encoded character. An answer that does not decode gives no reason,
            // only the status.
            const QString head = Graphemes::left(decodeUtf8Strict(answer).value_or(QString()), 160);
            co_return WriteOutcome{
                markFailed(payload,
                           FailureSentence::withReason(
                               FailureSentence::of(FailureKind::http, status, QNetworkReply::NoError, integration),
                               head, integration)),
                std::nullopt, status};
        }
        // Set on the 2xx path only; after a refusal the status is in the returned WriteOutcome and
        // not on the payload.
        payload.responseStatus = status;
        // An answer that is empty or not valid UTF-8 becomes an absent responseBody. The write is
        // still marked applied, because the status alone decides that.
        const QString text = Graphemes::left(decodeUtf8Strict(answer).value_or(QString()), 6000);
        co_return WriteOutcome{markApplied(payload), text.isEmpty() ? std::nullopt : std::optional<QString>(text),
                               status};
    } catch (const CognitoCallError &) {
        co_return WriteOutcome{markFailed(payload, signInFirst), std::nullopt};
    } catch (const BackendError &error) {
        // Kept apart from other backend errors because the write may have changed the outside
        // system: the card tells the person where to look instead of calling it a failure.
        if (error.failureKind() == FailureKind::answerLost)
            co_return WriteOutcome{
                markMayHaveGone(payload,
                                FailureSentence::mayHaveGoneThrough(FailureSentence::theServer,
                                                                    QStringLiteral("the change may have been made"),
                                                                    QStringLiteral("the connected service"))),
                std::nullopt};
        co_return WriteOutcome{markFailed(payload, QStringLiteral("Network error talking to the integration.")),
                               std::nullopt};
    } catch (const std::exception &) {
        co_return WriteOutcome{markFailed(payload, QStringLiteral("Network error talking to the integration.")),
                               std::nullopt};
    }
}

// The centre given to the constructor wins. Otherwise the registered one is looked up on each call
// and not kept, so one registered after these appliers were built is still found.
LocalNotificationCenter *ProposalAppliers::notificationCenter() const
{
    return m_notifications ? m_notifications : LocalNotificationCenter::registered();
}

} // namespace quillstead
