/*
 * Turns the user-memory and context-gather calls into HTTP requests and their JSON answers into
 * typed values. Each call names a method, a path and perhaps a query or body, then awaits
 * LearnedMemoryClient::send, which runs the request over the route from memoryRoute and returns
 * the body of a 2xx answer. Calls that return a value pass that body through decodeOrFail; the
 * others drop it. Refused statuses, backend failures and decoding errors reach the caller as
 * Failure.
 */
#include "core/Services/Memory/LearnedMemoryClient.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonDocument>
#include <QUrl>

namespace quillstead {

namespace {

using Failure = LearnedMemoryClient::Failure;
using Kind = Failure::Kind;

// Folds the backend's failure families into the four kinds callers see. A cancelled call and a
// lost answer both count as network, so the kind alone can't tell them from a transport failure;
// the exact family stays in the base class.
Kind kindOf(FailureKind family)
{
    switch (family) {
    case FailureKind::notConfigured:
    case FailureKind::notSignedIn:
    case FailureKind::invalidPath:
        return Kind::notConfigured;
    case FailureKind::http:
        return Kind::http;
    case FailureKind::decode:
    case FailureKind::foreignAnswer:
        return Kind::decoding;
    case FailureKind::transport:
    case FailureKind::cancelled:
    case FailureKind::answerLost:
        break;
    }
    return Kind::network;
}

QByteArray describeKind(Kind kind, int status)
{
    // Indexed by the numeric value of Kind, so the order here must match the enum: decoding has
    // the value 3 and picks the fourth name.
    static const char *names[] = {"http", "notConfigured", "network", "decoding"};
    QByteArray text = QByteArray("LearnedMemoryClient.Failure.") + names[static_cast<int>(kind)];
    if (kind == Kind::http)
        text += "(" + QByteArray::number(status) + ")";
    return text;
}

BackendRoute memoryRoute()
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = BackendToken::storedAccess;
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    route.timeout = std::chrono::seconds(60);
    // Has backend failures raised as this client's Failure, the type the catch in send expects.
    route.raise = &raiseAs<Failure>;
    return route;
}

const QLoggingCategory &categoryOf(const char *area)
{
    return qstrcmp(area, "gather") == 0 ? Log::contextGather() : Log::learnedMemory();
}

// Only a DecodingError is translated; anything else the decoder throws passes through unchanged.
// The log gets just the fixed words in `what`, while the error's own message travels in the
// Failure.
template <typename T, typename Decode>
T decodeOrFail(const QByteArray &body, Decode decode, const char *area, const char *what)
{
    try {
        return decode(body);
    } catch (const DecodingError &error) {
        qCInfo(categoryOf(area), "%s", what);
        throw Failure::decoding(error.message());
    }
}

QJsonObject textBody(const QString &text)
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

QJsonObject termBody(const QString &term)
{
    return QJsonObject{{QStringLiteral("term"), term}};
}

BackendPath factPath(const QString &id)
{
    return BackendPath("/v1/user/memory/facts/").segment(id);
}

} // namespace

LearnedMemoryClient::Failure::Failure(Kind kind, FailureKind family, int status, const QByteArray &what)
    : ClientFailure(family, what, status, QNetworkReply::NoError)
    , m_kind(kind)
{
}

LearnedMemoryClient::Failure::Failure(const BackendFailure &failure)
    : Failure(kindOf(failure.kind), failure.kind, httpStatusOf(failure),
              describeKind(kindOf(failure.kind), httpStatusOf(failure)))
{
}

Failure LearnedMemoryClient::Failure::http(int status)
{
    return Failure(Kind::http, FailureKind::http, status, describeKind(Kind::http, status));
}

// The status is 0, so operator== treats two decoding failures as equal even when their messages
// differ.
Failure LearnedMemoryClient::Failure::decoding(const QString &what)
{
    return Failure(Kind::decoding, FailureKind::decode, 0, describeKind(Kind::decoding, 0) + ": " + what.toUtf8());
}

// The parameters are taken by value because they are used across a suspension, when a reference to
// a caller's temporary could dangle. `area` is a bare pointer whose text is not copied, so it must
// outlive the call, as the string literals passed here do.
QCoro::Task<QByteArray> LearnedMemoryClient::send(QByteArray method, BackendPath path, Query query,
                                                  std::optional<QJsonObject> body, const char *area)
{
    // The first pair is led by "?" and later ones by "&". Keys and values are percent-encoded on
    // their own, so context with the value "a&b" becomes "?context=a%26b" and can't start a second
    // pair.
    if (!query.isEmpty()) {
        QString text;
        for (const auto &[key, value] : query) {
            text += text.isEmpty() ? QStringLiteral("?") : QStringLiteral("&");
            text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        path.literal(text);
    }
    BackendRequest request{.method = method, .path = std::move(path)};
    // Tests whether a body was given, not whether it has members: the empty object from postSeen
    // is still sent as "{}", while nullopt leaves jsonBody unset.
    if (body)
        request.jsonBody = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    HttpResponse response;
    try {
        HttpResponse answered = co_await BackendCall::send(memoryRoute(), std::move(request));
        response = std::move(answered);
    } catch (const Failure &failure) {
        if (failure.kind() == Kind::network)
            qCInfo(categoryOf(area), "%s %s network error", area, method.constData());
        throw;
    }
    // A refused status can arrive as an ordinary response, so it becomes a Failure here. The log
    // line carries the area, method and status but not the path, which may hold a fact or run id.
    if (!response.isSuccess()) {
        qCInfo(categoryOf(area), "%s %s non-2xx: %d", area, method.constData(), response.status);
        throw Failure::http(response.status);
    }
    co_return response.body;
}

QCoro::Task<LearnedMemoryResponse> LearnedMemoryClient::fetch()
{
    const QByteArray body
        = co_await send(QByteArrayLiteral("GET"), BackendPath("/v1/user/memory"), Query(), std::nullopt, "memory");
    co_return decodeOrFail<LearnedMemoryResponse>(body, &LearnedMemoryResponse::decode, "memory",
                                                  "memory decode failed");
}

QCoro::Task<LearnedMemorySummary> LearnedMemoryClient::summary(QString context)
{
    Query query;
    query.append({QStringLiteral("context"), context});
    const QByteArray body = co_await send(QByteArrayLiteral("GET"), BackendPath("/v1/user/memory/summary"),
                                          std::move(query), std::nullopt, "memory");
    co_return decodeOrFail<LearnedMemorySummary>(body, &LearnedMemorySummary::decode, "memory",
                                                 "memory summary decode failed");
}

QCoro::Task<LearnedFact> LearnedMemoryClient::editFact(QString id, QString text)
{
    const QByteArray body = co_await send(QByteArrayLiteral("PATCH"), factPath(id), Query(), textBody(text), "memory");
    co_return decodeOrFail<LearnedFact>(body, &learnedFactFromEnvelope, "memory", "memory edit decode failed");
}

// Success is the 2xx status alone; the answer's body is not read.
QCoro::Task<void> LearnedMemoryClient::deleteFact(QString id)
{
    co_await send(QByteArrayLiteral("DELETE"), factPath(id), Query(), std::nullopt, "memory");
}

QCoro::Task<void> LearnedMemoryClient::removeTerm(QString term)
{
    co_await send(QByteArrayLiteral("DELETE"), BackendPath("/v1/user/memory/terms"), Query(), termBody(term), "memory");
}

QCoro::Task<void> LearnedMemoryClient::postSeen()
{
    co_await send(QByteArrayLiteral("POST"), BackendPath("/v1/user/memory/seen"), Query(), QJsonObject(), "memory");
}

QCoro::Task<GatherStartEnvelope> ContextGatherClient::start(GatherTrigger trigger, std::optional<bool> enabled)
{
    QJsonObject body{{QStringLiteral("trigger"), gatherTriggerText(trigger)}};
    // Tests presence, not the value: a given false is sent as false, and only an absent choice
    // leaves the member out.
    if (enabled)
        body.insert(QStringLiteral("enabled"), *enabled);
    const QByteArray answer = co_await LearnedMemoryClient::send(
        QByteArrayLiteral("POST"), BackendPath("/v1/user/memory/gather"), LearnedMemoryClient::Query(), body, "gather");
    co_return decodeOrFail<GatherStartEnvelope>(answer, &GatherStartEnvelope::decode, "gather",
                                                "gather start decode failed");
}

QCoro::Task<GatherEnvelope> ContextGatherClient::fetch(std::optional<QString> runId)
{
    LearnedMemoryClient::Query query;
    if (runId)
        query.append({QStringLiteral("run_id"), *runId});
    const QByteArray answer = co_await LearnedMemoryClient::send(
        QByteArrayLiteral("GET"), BackendPath("/v1/user/memory/gather"), query, std::nullopt, "gather");
    co_return decodeOrFail<GatherEnvelope>(answer, &GatherEnvelope::decode, "gather", "gather decode failed");
}

QCoro::Task<void> ContextGatherClient::confirm(QString factId)
{
    co_await LearnedMemoryClient::send(QByteArrayLiteral("POST"), factPath(factId).literal(QStringLiteral("/confirm")),
                                       LearnedMemoryClient::Query(), QJsonObject(), "gather");
}

QCoro::Task<void> ContextGatherClient::forget(QString runId)
{
    co_await LearnedMemoryClient::send(QByteArrayLiteral("DELETE"),
                                       BackendPath("/v1/user/memory/gather/").segment(runId),
                                       LearnedMemoryClient::Query(), std::nullopt, "gather");
}

} // namespace quillstead
