#pragma once

// The Microsoft Graph side of a Teams one-to-one message: the four request addresses, the chat's
// creation body and the reading of every answer. Ids and addresses go into a path only as one
// encoded segment each, so none can reach another Graph resource. Pure; the plugin sends.

#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <utility>

namespace quillstead {

// A refusal, a missing user and a status are answers Graph gave; what() is "TeamsError".
class TeamsError : public ClientFailure
{
public:
    enum class Kind {
        http,         // the status (-1 for no answer or an address that cannot be built) and the body
        unauthorized, // 401 or 403
        notFound,     // 404 to a user look-up
        transport,    // no answer: the transport's message
        answerLost,   // the request went out and no answer came: Teams may have acted on it
        foreign,      // a 2xx that is not Graph's answer (a sign-in page, JSON of another shape)
    };
    static TeamsError http(int status, QString body) { return TeamsError(Kind::http, status, std::move(body)); }
    static TeamsError unauthorized() { return TeamsError(Kind::unauthorized, 0, {}); }
    static TeamsError notFound() { return TeamsError(Kind::notFound, 0, {}); }
    static TeamsError transport(QString message) { return TeamsError(Kind::transport, 0, std::move(message)); }
    static TeamsError answerLost() { return TeamsError(Kind::answerLost, 0, {}); }
    static TeamsError foreign(int status) { return TeamsError(Kind::foreign, status, {}); }

    Kind kind() const { return m_kind; }
    const QString &body() const { return m_body; }
    // What the user reads: why the call failed, in words (the status and body are in rendering()).
    QString description() const;
    // The diagnostic form: http(500, "<body>"), unauthorized, notFound or transport("<message>").
    QString rendering() const;

private:
    TeamsError(Kind kind, int status, QString body)
        : ClientFailure(kind == Kind::transport        ? FailureKind::transport
                            : kind == Kind::answerLost ? FailureKind::answerLost
                            : kind == Kind::foreign    ? FailureKind::foreignAnswer
                                                       : FailureKind::http,
                        QByteArrayLiteral("TeamsError"), status, QNetworkReply::NoError)
        , m_kind(kind)
        , m_body(std::move(body))
    {
    }
    Kind m_kind;
    QString m_body;
};

namespace TeamsGraph {

// `graphHost` is scheme and host without a trailing "/".
QUrl meUrl(const QString &graphHost);
// Nothing when the address cannot be one segment.
std::optional<QUrl> userUrl(const QString &graphHost, const QString &address);
QUrl chatsUrl(const QString &graphHost);
// Nothing when the chat id cannot be one segment.
std::optional<QUrl> messagesUrl(const QString &graphHost, const QString &chatId);

// A one-to-one chat of the two users, the signed-in one first, each an owner bound by
// "user@odata.bind" to its user resource.
QJsonObject chatBody(const QString &graphHost, const QString &meId, const QString &otherUserId);
QJsonObject messageBody(const QString &text);

// The "id" of a 2xx answer. Throws TeamsError: transport when no head arrived (http -1 "no
// response" without a message), unauthorized for 401 and 403, notFound for a look-up's 404,
// http(status, the first 256 bytes as strict UTF-8 or "") for any other failure, and
// http(status, "decode") for a 2xx answer without a text "id".
QString readId(int status, const QByteArray &body, bool lookup, const QString &transportError = {});
// The same checks for an answer whose body is not read.
void requireSuccess(int status, const QByteArray &body, const QString &transportError = {});

} // namespace TeamsGraph
} // namespace quillstead
