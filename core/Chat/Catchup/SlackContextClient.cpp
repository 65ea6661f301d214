#include "core/Chat/Catchup/SlackContextClient.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

using Kind = SlackContextError::Kind;

constexpr FailureKindPair<Kind> kindPairs[] = {
    {FailureKind::http, Kind::http},
    {FailureKind::notConfigured, Kind::notConfigured},
    {FailureKind::invalidPath, Kind::notConfigured},
    {FailureKind::notSignedIn, Kind::notSignedIn},
    {FailureKind::decode, Kind::badResponse},
    {FailureKind::transport, Kind::transport},
    {FailureKind::cancelled, Kind::transport},
};

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::http:
        return "http";
    case Kind::notConfigured:
        return "notConfigured";
    case Kind::notSignedIn:
        return "notSignedIn";
    case Kind::conversationNotFound:
        return "conversationNotFound";
    case Kind::rateLimited:
        return "rateLimited";
    case Kind::badResponse:
        return "badResponse";
    case Kind::badCursor:
        return "badCursor";
    case Kind::transport:
        return "transport";
    }
    return "failed";
}

bool isAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

struct Message
{
    std::optional<QString> ts;
    std::optional<QString> username;
    QString text;
    bool fromMe = false;
};

struct Answer
{
    QList<Message> context;
    bool hasMore = false;
};

} // namespace

QString SlackContextCursor::encode(const QString &beforeTs, const std::optional<QString> &threadTs)
{
    if (threadTs && !threadTs->isEmpty())
        return *threadTs + QLatin1Char(':') + beforeTs;
    return beforeTs;
}

std::optional<SlackContextCursor::Decoded> SlackContextCursor::decode(const QString &cursor)
{
    const QStringList parts = cursor.split(QLatin1Char(':'));
    if (parts.size() == 1 && isTs(parts[0]))
        return Decoded{parts[0], std::nullopt};
    if (parts.size() == 2 && isTs(parts[0]) && isTs(parts[1]))
        return Decoded{parts[1], parts[0]};
    return std::nullopt;
}

bool SlackContextCursor::isTs(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Only ASCII digits pass, so UTF-16 units count characters here.
    return parts.size() == 2 && parts[0].size() >= 9 && parts[0].size() <= 11 && parts[1].size() >= 1
           && parts[1].size() <= 6 && isAsciiDigits(parts[0]) && isAsciiDigits(parts[1]);
}

SlackContextError::SlackContextError(Kind kind, FailureKind family, int status, QString message,
                                     QNetworkReply::NetworkError error)
    : ClientFailure(family, describe("SlackContextError", kindName(kind), status, message), status, error)
    , m_kind(kind)
{
}

SlackContextError::SlackContextError(const BackendFailure &failure)
    : SlackContextError(clientKindOf(kindPairs, failure.kind, Kind::transport), failure.kind, httpStatusOf(failure),
                        failure.message, failure.networkError)
{
}

SlackContextError SlackContextError::of(Kind kind, int status)
{
    return SlackContextError(kind, familyKindOf(kindPairs, kind), kind == Kind::http ? status : 0, {},
                             QNetworkReply::NoError);
}

SlackContextClient::SlackContextClient(std::optional<QString> baseURL)
{
    const QString base = baseURL ? *baseURL : AppConfig::shared().raw(AppConfig::ContactsApiBaseUrl).value_or(QString());
    m_baseURL = AppConfig::isPlaceholder(base) ? QString() : base.trimmed();
}

CatchupEarlierPage SlackContextClient::parse(const QByteArray &body, const std::optional<QString> &threadTs,
                                             const QString &fallbackCursor)
{
    const std::optional<Answer> answer = JsonObjectDecoding::decode<Answer>(body, nullptr, [](const JsonReader &in, Answer &a) {
        if (!in.contains(u"context"))
            in.required<QJsonArray>(u"context"); // fails with the reason
        a.context = JsonObjectDecoding::objects<Message>(in, u"context", [](const JsonReader &m, Message &message) {
                        message.ts = m.optional<QString>(u"ts");
                        message.username = m.optional<QString>(u"username");
                        message.text = m.required<QString>(u"text");
                        message.fromMe = m.required<bool>(u"from_me");
                    }).value_or(QList<Message>());
        a.hasMore = in.optional<bool>(u"context_has_more").value_or(false);
    });
    if (!answer)
        throw SlackContextError::of(Kind::badResponse);
    CatchupEarlierPage page;
    for (const Message &message : answer->context) {
        CatchupContextMessage item;
        if (!message.fromMe)
            item.sender = message.username && !message.username->isEmpty() ? *message.username : QStringLiteral("Someone");
        item.fromMe = message.fromMe;
        item.text = message.text;
        page.messages.append(std::move(item));
    }
    if (!answer->context.isEmpty() && answer->context.first().ts)
        page.cursor = SlackContextCursor::encode(*answer->context.first().ts, threadTs);
    else
        page.cursor = fallbackCursor;
    page.hasMore = answer->hasMore;
    return page;
}

QCoro::Task<CatchupEarlierPage> SlackContextClient::page(QString channelId, QString cursor,
                                                         std::optional<QString> account, int limit)
{
    const std::optional<SlackContextCursor::Decoded> decoded = SlackContextCursor::decode(cursor);
    if (!decoded)
        throw SlackContextError::of(Kind::badCursor);

    BackendRoute route;
    route.baseURL = m_baseURL;
    route.token = BackendToken::access;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = true;
    route.emptyTokenIsSignedOut = true;
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<SlackContextError>;

    QJsonObject body{{QStringLiteral("mode"), QStringLiteral("context")},
                     {QStringLiteral("channel_id"), channelId},
                     {QStringLiteral("before_ts"), decoded->beforeTs},
                     {QStringLiteral("limit"), limit}};
    if (decoded->threadTs)
        body.insert(QStringLiteral("thread_ts"), *decoded->threadTs);
    if (account && !account->isEmpty())
        body.insert(QStringLiteral("account"), *account);
    BackendRequest request{.method = "POST",
                           .path = BackendPath(QStringLiteral("/v1/tools/slack_search")),
                           .jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact)};
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    if (response.isSuccess())
        co_return parse(response.body, decoded->threadTs, cursor);
    if (response.status == 429)
        throw SlackContextError::of(Kind::rateLimited);
    if (response.status == 404)
        throw SlackContextError::of(Kind::conversationNotFound);
    throw SlackContextError::of(Kind::http, response.status);
}

} // namespace quillstead
