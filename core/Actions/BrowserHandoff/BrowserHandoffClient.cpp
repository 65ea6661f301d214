#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"

#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Services/Coding/DecimalNumber.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/LoopbackAddress.h"
#include "core/Services/Instance/ConnectionStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <cctype>
#include <chrono>
#include <utility>

namespace quillstead {

namespace {

using Kind = BrowserHandoffError::Kind;

constexpr FailureKindPair<Kind> kindPairs[] = {
    {FailureKind::http, Kind::http},
    {FailureKind::transport, Kind::transport},
    {FailureKind::cancelled, Kind::transport},
    {FailureKind::invalidPath, Kind::ended},
    {FailureKind::notSignedIn, Kind::notSignedIn},
    {FailureKind::notConfigured, Kind::noAssistant},
    {FailureKind::decode, Kind::badResponse},
};

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::http:
        return "http";
    case Kind::transport:
        return "transport";
    case Kind::ended:
        return "ended";
    case Kind::notSignedIn:
        return "notSignedIn";
    case Kind::noAssistant:
        return "noAssistant";
    case Kind::badResponse:
        return "badResponse";
    }
    return "failed";
}

[[noreturn]] void raise(Kind kind, int status = 0)
{
    throw BrowserHandoffError::of(kind, status);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return isLoopbackAddress(host);
}

// Percent escapes decoded into UTF-8; none for a malformed escape or bytes that are no UTF-8.
std::optional<QString> percentDecoded(const QByteArray &text)
{
    for (qsizetype i = text.indexOf('%'); i != -1; i = text.indexOf('%', i + 3)) {
        if (i + 2 >= text.size() || !std::isxdigit(uchar(text[i + 1])) || !std::isxdigit(uchar(text[i + 2])))
            return std::nullopt;
    }
    return decodeUtf8Strict(QByteArray::fromPercentEncoding(text));
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Errors

BrowserHandoffError::BrowserHandoffError(Kind kind, FailureKind family, int status, QString message,
                                         QNetworkReply::NetworkError networkError)
    : ClientFailure(family, describe("BrowserHandoffError", kindName(kind), status, message), status, networkError)
    , m_kind(kind)
    , m_message(std::move(message))
{
}

BrowserHandoffError::BrowserHandoffError(const BackendFailure &failure)
    : BrowserHandoffError(
        clientKindOf(kindPairs, failure.kind, Kind::transport), failure.kind, httpStatusOf(failure),
        failure.kind == FailureKind::transport || failure.kind == FailureKind::cancelled ? failure.message : QString(),
        failure.networkError)
{
}

BrowserHandoffError BrowserHandoffError::of(Kind kind, int status, QString message)
{
    return BrowserHandoffError(kind, familyKindOf(kindPairs, kind), kind == Kind::http ? status : 0, std::move(message),
                               QNetworkReply::NoError);
}

// ------------------------------------------------------------------------------------------------
// Records

std::optional<qint64> HandoffHeaders::strictInteger(const QByteArray &text)
{
    return DecimalNumber::parse(QByteArrayView(text));
}

std::optional<BrowserHandoffStatus> BrowserHandoffStatus::decode(const QByteArray &json)
{
    return JsonObjectDecoding::decode<BrowserHandoffStatus>(
        json, nullptr, [](const JsonReader &in, BrowserHandoffStatus &s) {
            s.handoffId = in.required<QString>(u"handoff_id");
            s.active = in.required<bool>(u"active");
            s.url = in.optional<QString>(u"url");
            s.reason = in.optional<QString>(u"reason");
            s.seq = in.optional<qint64>(u"seq");
            s.viewport = JsonObjectDecoding::object<Viewport>(in, u"viewport", [](const JsonReader &size, Viewport &v) {
                v.width = size.required<qint64>(u"width");
                v.height = size.required<qint64>(u"height");
            });
            s.startedAt = in.optional<QString>(u"started_at");
            s.expiresAt = in.optional<QString>(u"expires_at");
        });
}

BrowserHandoffFrame BrowserHandoffFrame::fromHeaders(const QList<QNetworkReply::RawHeaderPair> &headers, qint64 since)
{
    const auto header = [&headers](const char *name) -> std::optional<QByteArray> {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    };
    BrowserHandoffFrame frame;
    const std::optional<QByteArray> seq = header("x-handoff-seq");
    frame.seq = seq ? HandoffHeaders::strictInteger(*seq).value_or(since) : since;
    if (const std::optional<QByteArray> url = header("x-handoff-url"))
        frame.url = percentDecoded(*url);
    if (const std::optional<QByteArray> width = header("x-handoff-width"))
        frame.width = HandoffHeaders::strictInteger(*width);
    if (const std::optional<QByteArray> height = header("x-handoff-height"))
        frame.height = HandoffHeaders::strictInteger(*height);
    return frame;
}

HandoffInputAck HandoffInputAck::fromReply(const QByteArray &json)
{
    const auto reply
        = JsonObjectDecoding::decode<HandoffInputAck>(json, nullptr, [](const JsonReader &in, HandoffInputAck &ack) {
              in.optional<bool>(u"ok"); // decoded for its type only
              ack.seq = in.optional<qint64>(u"seq").value_or(0);
              ack.blocked = in.optional<QString>(u"blocked");
          });
    return reply.value_or(HandoffInputAck{});
}

std::optional<BrowserHandoffCheck> BrowserHandoffCheck::decode(const QByteArray &json)
{
    return JsonObjectDecoding::decode<BrowserHandoffCheck>(json, nullptr,
                                                           [](const JsonReader &in, BrowserHandoffCheck &c) {
                                                               c.pending = in.required<bool>(u"pending");
                                                               c.kind = in.optional<QString>(u"kind");
                                                           });
}

// ------------------------------------------------------------------------------------------------
// The client

BrowserHandoffClient::BrowserHandoffClient(HostProvider hostProvider)
    : m_hostProvider(std::move(hostProvider))
{
    if (!m_hostProvider)
        m_hostProvider = [] { return ConnectionStore::shared().connectionHost(); };
}

std::optional<QString> BrowserHandoffClient::baseFor(const QString &host)
{
    if (host.isEmpty())
        return std::nullopt;
    // A host only: a path, query, fragment or user part would send the token somewhere else.
    const QUrl probe(QStringLiteral("https://") + host, QUrl::StrictMode);
    if (!probe.isValid() || probe.host().isEmpty() || !probe.path().isEmpty() || probe.hasQuery() || probe.hasFragment()
        || !probe.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = isLoopbackHost(probe.host()) ? QStringLiteral("http://") : QStringLiteral("https://");
    return scheme + host;
}

QCoro::Task<BrowserHandoffClient::Answer> BrowserHandoffClient::perform(QString id, QString path, QByteArray method,
                                                                        std::optional<QByteArray> body,
                                                                        std::optional<qint64> maxBodyBytes,
                                                                        CancellationToken cancel)
{
    // The plan's pattern, compiled once: frames and input batches ask many times a second.
    static const QRegularExpression idRule(
        QRegularExpression::anchoredPattern(QString::fromLatin1(BrowserHandoffPlan::idPattern)));
    if (!idRule.match(id).hasMatch())
        raise(Kind::ended);
    const std::optional<QString> host = m_hostProvider();
    if (!host || host->isEmpty())
        raise(Kind::noAssistant);
    const std::optional<QString> base = baseFor(*host);
    if (!base)
        raise(Kind::noAssistant);

    BackendRoute route;
    route.baseURL = *base;
    route.token = BackendToken::access;
    route.refresh = BackendRefresh::ifNeeded;
    route.timeout = std::chrono::seconds(20);
    route.overallTimeout = std::chrono::seconds(30);
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<BrowserHandoffError>;

    BackendRequest request{.method = method,
                           .path = BackendPath(QStringLiteral("/v1/browser-handoff/")).segment(id).literal(path),
                           .jsonBody = std::move(body),
                           // A card leaving the screen mid long poll aborts it.
                           .cancellation = std::move(cancel),
                           .maxBodyBytes = maxBodyBytes};
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    if (response.status == 404 || response.status == 502)
        raise(Kind::ended);
    if (!response.isSuccess())
        raise(Kind::http, response.status);
    if (response.bodyTooLarge)
        raise(Kind::badResponse);
    co_return Answer{response.status, response.body, response.headers};
}

QCoro::Task<BrowserHandoffStatus> BrowserHandoffClient::status(QString id, CancellationToken cancel)
{
    const Answer answer
        = co_await perform(std::move(id), QString(), "GET", std::nullopt, std::nullopt, std::move(cancel));
    std::optional<BrowserHandoffStatus> decoded = BrowserHandoffStatus::decode(answer.body);
    if (!decoded)
        raise(Kind::badResponse);
    co_return std::move(*decoded);
}

QCoro::Task<BrowserHandoffFrame> BrowserHandoffClient::frame(QString id, qint64 since, qint64 wait,
                                                             CancellationToken cancel)
{
    const QString path = QStringLiteral("/frame?since=%1&wait=%2").arg(since).arg(wait);
    const Answer answer = co_await perform(std::move(id), path, "GET", std::nullopt, maxFrameBytes, std::move(cancel));
    BrowserHandoffFrame frame = BrowserHandoffFrame::fromHeaders(answer.headers, since);
    if (answer.status != 204)
        frame.jpegData = answer.body;
    co_return frame;
}

QCoro::Task<HandoffInputAck> BrowserHandoffClient::send(QString id, QList<HandoffInputEvent> events)
{
    if (events.isEmpty())
        co_return HandoffInputAck{};
    QJsonArray list;
    for (qsizetype i = 0; i < events.size() && i < maxEventsPerBatch; ++i)
        list.append(events[i].encode());
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("events"), list}}).toJson(QJsonDocument::Compact);
    const Answer answer = co_await perform(std::move(id), QStringLiteral("/input"), "POST", body);
    co_return HandoffInputAck::fromReply(answer.body);
}

QCoro::Task<std::optional<BrowserHandoffCheck>> BrowserHandoffClient::check(QString id)
{
    std::optional<QByteArray> body;
    try {
        const Answer answer = co_await perform(std::move(id), QStringLiteral("/check"), "GET", std::nullopt);
        body = answer.body;
    } catch (const BrowserHandoffError &) {
        co_return std::nullopt;
    }
    co_return BrowserHandoffCheck::decode(*body);
}

QCoro::Task<void> BrowserHandoffClient::end(QString id)
{
    try {
        co_await perform(std::move(id), QStringLiteral("/end"), "POST", QByteArray("{}"));
    } catch (const BrowserHandoffError &error) {
        if (!error.isTerminal())
            throw;
    }
}

} // namespace quillstead
