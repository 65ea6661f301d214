/*
 * Builds Slack Web API requests, sends them through ProviderCall and turns the replies into values
 * or errors. The two posting calls share one path: post sends, readAnswer judges status and body,
 * then openedChannel or postedMessage picks the fields out. Reads are gentler: userName turns a
 * bad reply into no name, and list hands back the raw response for readListing, which records a
 * failure in its result instead of throwing. No state is kept between calls, so host and token
 * come in with each one.
 */
#include "core/Actions/Appliers/SlackWebApi.h"
#include "core/Services/Http/ProviderCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <chrono>
#include <utility>

namespace quillstead::SlackWebApi {

namespace {

// A missing key yields an undefined value, which is not a string, so absent, null and numeric
// fields all come back as none. An empty string is text and is returned as such; callers that mind
// must test for it.
std::optional<QString> textOf(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

HttpRequest slackRequest(const QByteArray &method, QUrl url, std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    request.timeout = timeout;
    return request;
}

// The parameters are taken by value because the coroutine frame has to own them while it is
// suspended; references could dangle once the caller's expression has ended.
QCoro::Task<QJsonObject> post(QString host, QString token, QString method, QByteArray body,
                              CancellationToken cancellation)
{
    HttpRequest request = slackRequest("POST", methodUrl(host, method), std::chrono::seconds(15));
    request.setHeader("Content-Type", "application/json; charset=utf-8");
    request.body = std::move(body);
    const HttpResponse response
        = co_await ProviderCall::send(std::move(request), std::move(token), std::move(cancellation));
    // Asked before headReceived so that a request Slack may already have acted on is reported as
    // answerLost. With the order reversed, a response for which both tests hold would look like a
    // plain transport failure, and a caller might post twice.
    if (response.answerLost())
        throw SlackTransportError(response.errorString, FailureKind::answerLost);
    if (!response.headReceived())
        throw SlackTransportError(response.errorString);
    co_return readAnswer(response.status, response.body);
}

} // namespace

QJsonObject readAnswer(int status, const QByteArray &body)
{
    // The status is judged before the body, so the body of a 404 or 500 is never parsed, even when
    // it is JSON with an "error" of its own.
    if (status < 200 || status > 299)
        throw SlackError::tokenFetchFailed(status, QStringLiteral("Slack"));
    // Text that does not parse gives a null document whose object() is empty, so root can be taken
    // before the check below.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject root = document.object();
    // Every answer of Slack's says "ok": a page or other JSON came from something in the way.
    if (!document.isObject() || !root.value(QLatin1String("ok")).isBool())
        throw SlackTransportError(QStringLiteral("not Slack's answer"), FailureKind::foreignAnswer);
    if (root.value(QLatin1String("ok")) == QJsonValue(true))
        return root;
    // "ok" is known to be a boolean here, so what is left is false.
    // {"ok":false,"error":"channel_not_found"} throws slackApi("channel_not_found").
    throw SlackError::slackApi(textOf(root, QLatin1String("error")).value_or(QStringLiteral("unknown")));
}

QString openedChannel(const QJsonObject &answer)
{
    // toObject() gives an empty object when "channel" is missing or is not an object, so the one
    // test on the id covers those cases too.
    const std::optional<QString> id = textOf(answer.value(QLatin1String("channel")).toObject(), QLatin1String("id"));
    if (!id)
        throw SlackError::decode();
    return *id;
}

// "channel" is read as plain text at the top level here, unlike in openedChannel, where it is an
// object holding the id.
PostMessageOutcome postedMessage(const QJsonObject &answer)
{
    const std::optional<QString> channel = textOf(answer, QLatin1String("channel"));
    const std::optional<QString> ts = textOf(answer, QLatin1String("ts"));
    if (!channel || !ts)
        throw SlackError::decode();
    return {*channel, *ts};
}

QByteArray postBody(const QString &channel, const QString &text, const std::optional<QString> &threadTs)
{
    QJsonObject body{{QStringLiteral("channel"), channel}, {QStringLiteral("text"), text}};
    // An empty thread timestamp is treated like none, so the key is left out and the message goes
    // to the channel itself.
    if (threadTs && !threadTs->isEmpty())
        body.insert(QStringLiteral("thread_ts"), *threadTs);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Never reports through an exception of its own: the outcome says what went wrong and messages
// stays empty. Unlike readAnswer, a JSON object without a boolean "ok" is not singled out as
// foreign; it ends as slackError with "unknown".
Listing readListing(const HttpResponse &response)
{
    Listing listing;
    if (!response.headReceived() || !response.isSuccess()) {
        listing.outcome = Listing::Outcome::http;
        listing.status = response.headReceived() ? response.status : -1;
        return listing;
    }
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject()) {
        listing.outcome = Listing::Outcome::unreadable;
        return listing;
    }
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("ok")) != QJsonValue(true)) {
        listing.outcome = Listing::Outcome::slackError;
        listing.error = textOf(root, QLatin1String("error")).value_or(QStringLiteral("unknown"));
        return listing;
    }
    const QJsonValue messages = root.value(QLatin1String("messages"));
    // A missing or non-array "messages" returns with outcome still ok and an empty list, so
    // callers cannot tell it from an empty channel by the outcome.
    if (!messages.isArray())
        return listing;
    const QJsonArray array = messages.toArray();
    // Messages gather in a local list and reach the listing only after the loop, which is what
    // keeps the early return below from handing out half a list. For [{"ts":"1"}, 5] the first
    // element is read, the second ends the loop, and the result is empty.
    QList<ListedMessage> read;
    read.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One element that is not an object makes the list malformed: nothing of it is read.
        if (!element.isObject())
            return listing;
        const QJsonObject message = element.toObject();
        read.append({textOf(message, QLatin1String("ts")), textOf(message, QLatin1String("text")),
                     textOf(message, QLatin1String("user"))});
    }
    listing.messages = std::move(read);
    return listing;
}

QUrl methodUrl(const QString &host, const QString &method, const QUrlQuery &query)
{
    // The parts are simply joined, so host must bring its scheme and no trailing slash.
    QUrl url(host + QStringLiteral("/api/") + method);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QCoro::Task<QString> openDM(QString host, QString token, QString userId, CancellationToken cancellation)
{
    const QByteArray body
        = QJsonDocument(QJsonObject{{QStringLiteral("users"), userId}}).toJson(QJsonDocument::Compact);
    const QJsonObject answer = co_await post(std::move(host), std::move(token), QStringLiteral("conversations.open"),
                                             body, std::move(cancellation));
    co_return openedChannel(answer);
}

std::optional<QString> userNameOf(const QJsonObject &answer)
{
    // Each toObject() falls back to an empty object, so a reply without "user" or "profile" passes
    // through the loop and ends in none.
    const QJsonObject user = answer.value(QLatin1String("user")).toObject();
    const QJsonObject profile = user.value(QLatin1String("profile")).toObject();
    for (const std::optional<QString> &name :
         {textOf(profile, QLatin1String("real_name")), textOf(user, QLatin1String("real_name")),
          textOf(profile, QLatin1String("display_name")), textOf(user, QLatin1String("name"))}) {
        // Blank names are passed over, not returned: a profile real name of two spaces and a user
        // real name of " Sam " give "Sam".
        if (name && !name->trimmed().isEmpty())
            return name->trimmed();
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> userName(QString host, QString token, QString userId,
                                             CancellationToken cancellation)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("user"), userId);
    HttpRequest request
        = slackRequest("GET", methodUrl(host, QStringLiteral("users.info"), query), std::chrono::seconds(10));
    const HttpResponse response
        = co_await ProviderCall::send(std::move(request), std::move(token), std::move(cancellation));
    // The failure branches give none where post would throw, so a caller cannot learn from the
    // result why the name is missing.
    if (!response.headReceived() || response.status < 200 || response.status > 299)
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject() || document.object().value(QLatin1String("ok")) != QJsonValue(true))
        co_return std::nullopt;
    co_return userNameOf(document.object());
}

QCoro::Task<PostMessageOutcome> postMessage(QString host, QString token, QString channel, QString text,
                                            std::optional<QString> threadTs, CancellationToken cancellation)
{
    QByteArray body = postBody(channel, text, threadTs);
    const QJsonObject answer = co_await post(std::move(host), std::move(token), QStringLiteral("chat.postMessage"),
                                             std::move(body), std::move(cancellation));
    // Slack has already said "ok" when this runs. A decode error thrown from here therefore means
    // the message was accepted but its channel or timestamp could not be read, not that nothing
    // was posted.
    co_return postedMessage(answer);
}

QCoro::Task<HttpResponse> list(QString host, QString token, QString method, QUrlQuery query,
                               CancellationToken cancellation)
{
    HttpRequest request = slackRequest("GET", methodUrl(host, method, query), std::chrono::seconds(60));
    // The response is returned unjudged, whatever its status; readListing sorts out missing heads,
    // bad statuses and Slack errors.
    HttpResponse response = co_await ProviderCall::send(std::move(request), std::move(token), std::move(cancellation));
    co_return response;
}

} // namespace quillstead::SlackWebApi
