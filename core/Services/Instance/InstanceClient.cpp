/*
 * Sends the instance service's two calls and turns their JSON answers into typed values. Both
 * calls go through request(), which sets the route, awaits the transport and turns an unsuccessful
 * answer into an exception; the body then goes to a decode function built on decodeAnswer.
 * Failures leave as InstanceError, whose kinds are tied to the shared FailureKind values by one
 * table. A state read ends by writing to the shared ConnectionStore, after everything that can
 * reject the answer.
 */
#include "core/Services/Instance/InstanceClient.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Instance/ConnectionStore.h"

#include <QJsonDocument>
#include <QUrl>
#include <array>
#include <utility>

namespace quillstead {

namespace {

// The answer's members, exactly as named; a missing required member or a wrong type fails it.
template <typename Build>
auto decodeAnswer(const QByteArray &body, Build build) -> decltype(build(std::declval<const JsonReader &>()))
{
    // Malformed JSON gives a null document, so it fails the same object check as a valid array or
    // number does.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw InstanceClient::InstanceError(InstanceClient::InstanceError::Kind::decode,
                                            QStringLiteral("answer is not a JSON object"));
    // The reader reports a missing member or wrong type as DecodingError; it is translated here so
    // that callers handle one exception type for a bad answer.
    try {
        return build(JsonReader(document.object(), DateForm::Iso8601));
    } catch (const DecodingError &error) {
        throw InstanceClient::InstanceError(InstanceClient::InstanceError::Kind::decode, error.message());
    }
}

} // namespace

InstanceClient::InstanceStatus InstanceClient::InstanceStatus::fromRaw(const QString &raw)
{
    // The lookup covers the texts in WireEnumTraits, which has no row for unknown. "Running" with
    // a capital therefore becomes unknown with "Running" kept as its text, and even the text
    // "unknown" takes that path.
    if (const auto known = fromRawValue<Case>(raw))
        return InstanceStatus(*known);
    InstanceStatus status(unknown);
    status.m_unknownText = raw;
    return status;
}

QString InstanceClient::InstanceStatus::rawValue() const
{
    // Gives back what fromRaw was given, for known and unknown texts alike. A status built
    // directly from the unknown case has no text and gives an empty string. The namespace
    // qualifier is needed because this method hides the free function of the same name.
    return m_case == unknown ? m_unknownText : quillstead::rawValue(m_case);
}

InstanceClient::InstanceState InstanceClient::InstanceState::decode(const QByteArray &body)
{
    return decodeAnswer(body, [](const JsonReader &in) {
        InstanceState state;
        state.customerId = in.required<QString>(u"customerId");
        // The exact text is kept beside the parsed status because the connection store and the
        // policies work on raw text.
        state.statusRaw = in.required<QString>(u"status");
        state.status = InstanceStatus::fromRaw(state.statusRaw);
        state.connectionHost = in.optional<QString>(u"connectionHost");
        state.instanceId = in.optional<QString>(u"instanceId");
        state.lastError = in.optional<QString>(u"lastError");
        state.waitlistPosition = in.optional<qint64>(u"waitlistPosition");
        state.waitlistTotal = in.optional<qint64>(u"waitlistTotal");
        state.waitlistJoinedAt = in.optional<QString>(u"waitlistJoinedAt");
        state.admitExpiresAt = in.optional<QString>(u"admitExpiresAt");
        return state;
    });
}

InstanceClient::ProvisionResponse InstanceClient::ProvisionResponse::decode(const QByteArray &body)
{
    return decodeAnswer(body, [](const JsonReader &in) {
        ProvisionResponse response;
        response.jobId = in.optional<QString>(u"jobId");
        response.status = in.required<QString>(u"status");
        response.message = in.optional<QString>(u"message");
        response.waitlistPosition = in.optional<qint64>(u"waitlistPosition");
        response.waitlistTotal = in.optional<qint64>(u"waitlistTotal");
        response.waitlistJoinedAt = in.optional<QString>(u"waitlistJoinedAt");
        return response;
    });
}

namespace {
// Indexed by the numeric value of Kind, so the order must match the enum; a kind added there needs
// its name at the same position here.
constexpr const char *kindNames[] = {"badResponse", "notSignedIn", "notConfigured", "decode", "network"};
using InstanceKind = InstanceClient::InstanceError::Kind;
// Read in both directions: from a shared failure to this client's kind, and back for errors raised
// here. Two shared kinds lead to notConfigured, so that kind alone does not tell an invalid path
// from absent configuration.
constexpr FailureKindPair<InstanceKind> kindPairs[] = {
    {FailureKind::http, InstanceKind::badResponse},
    {FailureKind::notSignedIn, InstanceKind::notSignedIn},
    {FailureKind::notConfigured, InstanceKind::notConfigured},
    {FailureKind::invalidPath, InstanceKind::notConfigured},
    {FailureKind::decode, InstanceKind::decode},
    {FailureKind::transport, InstanceKind::network},
};
} // namespace

InstanceClient::InstanceError::InstanceError(Kind kind, const QString &message, int status,
                                             QNetworkReply::NetworkError code)
    : ClientFailure(familyKindOf(kindPairs, kind),
                    describe("InstanceError", kindNames[static_cast<int>(kind)], status, message), status, code)
    , m_kind(kind)
{
}

// Hands failure.kind to the base unchanged, so an invalid path stays distinguishable there
// although m_kind says notConfigured. The kind is worked out twice because the base is constructed
// before m_kind exists.
InstanceClient::InstanceError::InstanceError(const BackendFailure &failure)
    : ClientFailure(failure.kind,
                    describe("InstanceError",
                             kindNames[static_cast<int>(clientKindOf(kindPairs, failure.kind, InstanceKind::network))],
                             failure.status, failure.message),
                    failure.status, failure.networkError)
    , m_kind(clientKindOf(kindPairs, failure.kind, InstanceKind::network))
{
    // Only an HTTP answer has a body to keep; for other kinds body() stays empty.
    if (failure.kind == FailureKind::http)
        m_body = decodeUtf8Strict(failure.body);
}

InstanceClient::InstanceError InstanceClient::InstanceError::badResponse(int status, std::optional<QString> body)
{
    // The constructor takes no body, so it is filled in afterwards.
    InstanceError error(Kind::badResponse, QString(), status);
    error.m_body = std::move(body);
    return error;
}

InstanceClient::InstanceError InstanceClient::InstanceError::network(QNetworkReply::NetworkError code,
                                                                     const QString &message)
{
    return InstanceError(Kind::network, message, 0, code);
}

// The address is fixed at construction, so a later configuration change does not reach an existing
// client. An absent setting becomes an empty address and does not fail here.
InstanceClient::InstanceClient()
    : InstanceClient(AppConfig::shared().raw(AppConfig::ApiBaseUrl).value_or(QString()))
{
}

InstanceClient::InstanceClient(QString baseURL)
    : m_baseURL(std::move(baseURL))
{
}

// The arguments are taken by value because a coroutine can outlive its caller's temporaries;
// by-value parameters live in its own frame. Members are read only before the co_await, so nothing
// after the suspension depends on this client still existing.
QCoro::Task<HttpResponse> InstanceClient::request(QByteArray method, QString path, CancellationToken token) const
{
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.baseKey = AppConfig::ApiBaseUrl;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::ifNeeded; // never retried: a 401 is a bad response like any other
    route.jsonContentTypeAlways = true;
    // Two separate cancellations apply: this one belongs to the client's lifetime, while the one
    // in the call below belongs to the caller.
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<InstanceError>;
    BackendRequest call{.method = std::move(method), .path = std::move(path), .cancellation = std::move(token)};
    HttpResponse response = co_await BackendCall::send(std::move(route), std::move(call));
    // The status and the body text travel in the exception, so callers can tell a 401 from a 503
    // by its status.
    if (!response.isSuccess())
        throw InstanceError::badResponse(response.status, decodeUtf8Strict(response.body));
    co_return response;
}

QCoro::Task<InstanceClient::InstanceState> InstanceClient::current(bool wake, CancellationToken token) const
{
    const HttpResponse response = co_await request(
        "GET", wake ? QStringLiteral("/instance/me?wake=1") : QStringLiteral("/instance/me"), std::move(token));
    // Decoding comes before the store is touched: an answer that throws here leaves the earlier
    // status and time in place.
    InstanceState state = InstanceState::decode(response.body);
    // Recorded for every status, and only on this successful path.
    ConnectionStore &store = ConnectionStore::shared();
    // Stores the raw text and not the parsed case, so a status this client does not know is
    // recorded as well.
    store.setLastKnownInstanceStatus(state.statusRaw);
    store.setLastStatusConfirmedAt(Clock::shared().now());
    co_return state;
}

QCoro::Task<InstanceClient::ProvisionResponse> InstanceClient::provision(CancellationToken token) const
{
    // A waitlisted answer is a normal result here, to be told apart with isWaitlisted().
    const HttpResponse response = co_await request("POST", QStringLiteral("/provision"), std::move(token));
    co_return ProvisionResponse::decode(response.body);
}

} // namespace quillstead
