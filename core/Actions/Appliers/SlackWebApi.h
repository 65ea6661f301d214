#pragma once

// The Slack Web API calls the application makes itself, on ProviderHosts' Slack host with a Slack
// user token, and the reading of their answers. The reading is pure, for tests and fuzzing.

#include "core/Services/Account/SlackTokenSource.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/ClientFailure.h"
#include "core/Services/Http/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <exception>
#include <optional>

namespace quillstead {

// A Slack call that got no answer of Slack's: none at all (refused, timed out, cancelled: transport),
// none after the request went out (answerLost: Slack may have acted on it), or another's in its place
// (foreignAnswer: a sign-in page, JSON that is not Slack's); what() is the transport's text.
class SlackTransportError : public ClientFailure
{
public:
    explicit SlackTransportError(QString message, FailureKind kind = FailureKind::transport)
        : ClientFailure(kind, message.toUtf8(), 0, QNetworkReply::NoError)
        , m_message(std::move(message))
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

namespace SlackWebApi {

struct PostMessageOutcome
{
    QString channel;
    QString ts;
    bool operator==(const PostMessageOutcome &) const = default;
};

// One message of a listing as the mirror reads it; a key that is missing or not text is none.
struct ListedMessage
{
    std::optional<QString> ts;
    std::optional<QString> text;
    std::optional<QString> user;
    bool operator==(const ListedMessage &) const = default;
};

// What a listing call gave: its messages, or why none.
struct Listing
{
    enum class Outcome { ok, http, slackError, unreadable };
    Outcome outcome = Outcome::ok;
    int status = 0; // http: the status, -1 without an answer
    QString error;  // slackError: Slack's code, "unknown" when it gave none
    QList<ListedMessage> messages;
};

// A posting call's answer: the root object when "ok" is true. Throws SlackError:
// tokenFetchFailed(status) for a status outside 2xx, slackApi(code) when "ok" is false ("unknown"
// when "error" is missing or not text); SlackTransportError(foreignAnswer) for a body that is no
// JSON object or has no "ok" at all (not Slack's answer).
QJsonObject readAnswer(int status, const QByteArray &body);
// "channel"."id" of conversations.open; throws decode without it.
QString openedChannel(const QJsonObject &answer);
// The member's name in a users.info answer: the profile's real name, else the user's, else the
// profile's display name, else "name"; none when every one is missing or blank.
std::optional<QString> userNameOf(const QJsonObject &answer);
// "channel" and "ts" of chat.postMessage; throws decode without them.
PostMessageOutcome postedMessage(const QJsonObject &answer);
// {"channel", "text"} and "thread_ts" when it is given and not empty.
QByteArray postBody(const QString &channel, const QString &text, const std::optional<QString> &threadTs);

// A listing answer (conversations.history, conversations.replies): a 2xx JSON object whose "ok"
// is true lists its "messages" (each an object; anything else lists nothing).
Listing readListing(const HttpResponse &response);

// `host` + "/api/" + `method`.
QUrl methodUrl(const QString &host, const QString &method, const QUrlQuery &query = {});

// POST conversations.open with {"users": userId}: the direct conversation's id. Throws SlackError
// or SlackTransportError.
QCoro::Task<QString> openDM(QString host, QString token, QString userId, CancellationToken cancellation);
// GET users.info for the member: their name; none when Slack gave none or could not be asked (a name
// is a courtesy to the card: nothing waits on it but the card). Never throws.
QCoro::Task<std::optional<QString>> userName(QString host, QString token, QString userId,
                                             CancellationToken cancellation);
// POST chat.postMessage. Throws SlackError or SlackTransportError.
QCoro::Task<PostMessageOutcome> postMessage(QString host, QString token, QString channel, QString text,
                                            std::optional<QString> threadTs, CancellationToken cancellation);
// GET a listing method with its query (60 s).
QCoro::Task<HttpResponse> list(QString host, QString token, QString method, QUrlQuery query,
                               CancellationToken cancellation);

} // namespace SlackWebApi

} // namespace quillstead
