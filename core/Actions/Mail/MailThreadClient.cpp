/*
 * Fetches a mail thread with one POST to the backend and turns whatever goes wrong into a
 * MailThreadClientError. fetchThread() builds the route and the request, awaits the answer, checks
 * its status, parses the JSON and leaves the fields to MailThreadFetchResult::decode(). The error
 * keeps two texts apart: what() carries technical detail for the log, errorDescription() the
 * sentence for the user. live() wraps the client in a plain function for views.
 */
#include "core/Actions/Mail/MailThreadClient.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/BackendRoutes.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

using Kind = MailThreadClientError::Kind;

// Used in both directions: of() finds the Kind for a backend failure's family, nameOf() the name
// that goes into what().
constexpr CommonFailureKinds<Kind> kinds(Kind::decode);

// Bytes that fail strict decoding become an empty string, so a binary answer still makes a usable
// error.
QString firstBytesAsText(const QByteArray &body)
{
    return decodeUtf8Strict(body.left(256)).value_or(QString());
}

// The parameters are taken by value because the coroutine can outlive the caller's arguments once
// it suspends.
QCoro::Task<MailThreadFetchResult> fetchWithNewClient(MailThreadProvider provider, QString threadId,
                                                      std::optional<QString> account)
{
    // The client lives in this frame for the whole fetch.
    MailThreadClient client;
    // fetchThread() uses the client's members, so the client must not be destroyed before this
    // task is done.
    QCoro::Task<MailThreadFetchResult> fetch = client.fetchThread(provider, threadId, account);
    MailThreadFetchResult result = co_await std::move(fetch);
    co_return result;
}

} // namespace

// The base class is built before m_kind is set, so the description takes its name from the
// parameter.
MailThreadClientError::MailThreadClientError(Kind kind, FailureKind family, int status, const QString &detail,
                                             QNetworkReply::NetworkError error)
    : ClientFailure(family, describe("MailThreadClientError", kinds.nameOf(kind), status, detail), status, error)
    , m_kind(kind)
{
}

// Only transport and cancelled failures pass their message on to what(); the other families give
// an empty detail.
MailThreadClientError::MailThreadClientError(const BackendFailure &failure)
    : MailThreadClientError(
        kinds.of(failure.kind), failure.kind, httpStatusOf(failure),
        failure.kind == FailureKind::transport || failure.kind == FailureKind::cancelled ? failure.message : QString(),
        failure.networkError)
{
    if (failure.kind == FailureKind::http)
        m_body = firstBytesAsText(failure.body);
}

MailThreadClientError MailThreadClientError::http(int status, QString body)
{
    MailThreadClientError error(Kind::http, FailureKind::http, status, QString(), QNetworkReply::NoError);
    error.m_body = std::move(body);
    return error;
}

// Status 0 stands for no HTTP status. The reason goes into what() only; the user reads one fixed
// sentence for every decode failure.
MailThreadClientError MailThreadClientError::decode(QString what)
{
    return MailThreadClientError(Kind::decode, FailureKind::decode, 0, what, QNetworkReply::NoError);
}

QString MailThreadClientError::errorDescription() const
{
    // The status and the socket's own message stay in what() for the log.
    switch (m_kind) {
    case Kind::http:
        // Only 404 has a sentence of its own; a 500 falls through and gets the general opening
        // with the sentence for its failure.
        if (status() == 404)
            return QStringLiteral("Thread not found — it may have been deleted.");
        [[fallthrough]];
    case Kind::transport:
    case Kind::notConfigured:
        return QStringLiteral("Couldn't load the thread. ") + FailureSentence::of(*this);
    case Kind::decode:
        return QStringLiteral("Couldn't read the thread response.");
    case Kind::notSignedIn:
        return QStringLiteral("Not signed in");
    }
    // Every Kind returns above. Leaving out a default lets the compiler warn when a new Kind has
    // no case.
    return {};
}

MailThreadClient::MailThreadClient(std::optional<QString> baseURL)
{
    m_baseURL = BackendRoutes::fixedBase(AppConfig::ContactsApiBaseUrl, baseURL);
}

QCoro::Task<MailThreadFetchResult> MailThreadClient::fetchThread(MailThreadProvider provider, QString threadId,
                                                                 std::optional<QString> account)
{
    // raiseAs makes failures of the call itself leave as MailThreadClientError, the type thrown
    // further down too.
    BackendRoute route = BackendRoutes::toolRoute(m_baseURL, m_lifetime.token(), &raiseAs<MailThreadClientError>);

    QJsonObject body{{QStringLiteral("thread_id"), threadId}, {QStringLiteral("rich"), true}};
    // An empty account is treated like none: the key is left out instead of being sent as "".
    if (account && !account->isEmpty())
        body.insert(QStringLiteral("account"), *account);
    // For outlook the path is /v1/tools/outlook_get_thread.
    BackendRequest request{
        .method = "POST",
        .path = BackendPath(QStringLiteral("/v1/tools/") + rawValue(provider) + QStringLiteral("_get_thread")),
        .jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact)};

    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    if (!response.isSuccess()) {
        qCDebug(Log::mailThread, "thread fetch non-2xx: %d", response.status);
        throw MailThreadClientError::http(response.status, firstBytesAsText(response.body));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // A valid JSON array parses without error, and object() would then give an empty object, so
    // the shape is tested as well.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw MailThreadClientError::decode(QStringLiteral("the answer is not a JSON object"));
    // Callers need to catch one type only, so a DecodingError is rethrown as the decode kind. A
    // thread whose source is not "live" is no failure here: it returns normally and the result
    // explains itself.
    try {
        co_return MailThreadFetchResult::decode(document.object());
    } catch (const DecodingError &failure) {
        throw MailThreadClientError::decode(failure.message());
    }
}

namespace MailThreadFetchers {

// The function holds no state, so the fetcher can be copied and called again; each call has its
// own client.
MailThreadFetcher live()
{
    return &fetchWithNewClient;
}

} // namespace MailThreadFetchers

} // namespace quillstead
