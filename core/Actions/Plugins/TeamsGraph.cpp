/*
 * Builds the addresses and bodies for a Teams one-to-one message, reads what Graph answers and
 * words what went wrong. The data sets the order of calls: user ids go into the chat body, and the
 * chat's id goes into the messages address. Text from outside enters a path as an encoded segment,
 * or the chat body as a quoted literal. Both readers of answers run the same check, so a caller
 * gets either a result or a thrown TeamsError, which has one text for the user and one for
 * diagnosis.
 */
#include "core/Actions/Plugins/TeamsGraph.h"

#include "core/Services/Coding/Utf8.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace quillstead {

QString TeamsError::description() const
{
    const QString teams = QStringLiteral("Teams");
    switch (m_kind) {
    case Kind::http:
        return FailureSentence::of(FailureKind::http, status(), QNetworkReply::NoError, teams);
    case Kind::unauthorized:
        return QStringLiteral("Microsoft rejected the access token.");
    case Kind::notFound:
        return QStringLiteral("User not in this Microsoft tenant.");
    case Kind::answerLost:
        // Not worded as a plain failure: the message may already be in the chat, and sending it
        // again could post it twice. The user is told where to look first.
        return FailureSentence::mayHaveGoneThrough(teams, QStringLiteral("the message may have been sent"),
                                                   QStringLiteral("the chat in Teams"));
    case Kind::foreign:
        return FailureSentence::of(FailureKind::foreignAnswer, 0, QNetworkReply::NoError, teams);
    case Kind::transport:
        // Leaves the switch instead of returning, so that the function has a return on every path
        // without a default case.
        break;
    }
    return FailureSentence::of(FailureKind::transport, 0, QNetworkReply::NoError, teams);
}

QString TeamsError::rendering() const
{
    switch (m_kind) {
    case Kind::http:
        // Both places are filled in one pass, so a "%1" inside an answer's body is not replaced by
        // mistake.
        return QStringLiteral("http(%1, \"%2\")").arg(QString::number(status()), m_body);
    case Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case Kind::notFound:
        return QStringLiteral("notFound");
    case Kind::answerLost:
        return QStringLiteral("answerLost");
    case Kind::foreign:
        return QStringLiteral("foreign(%1)").arg(status());
    case Kind::transport:
        break;
    }
    return QStringLiteral("transport(\"%1\")").arg(m_body);
}

namespace TeamsGraph {

namespace {

QString base(const QString &graphHost)
{
    return graphHost + QStringLiteral("/v1.0");
}

std::optional<QUrl> strictUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// One entry of the chat's member list. The user is named by the address of its resource, so the id
// "a'b" ends as users('a''b').
QJsonObject member(const QString &graphHost, const QString &userId)
{
    // An OData string literal: a quote inside it is doubled, so the id cannot close it.
    QString literal = userId;
    literal.replace(u'\'', QStringLiteral("''"));
    return QJsonObject{
        {QStringLiteral("@odata.type"), QStringLiteral("#microsoft.graph.aadUserConversationMember")},
        {QStringLiteral("roles"), QJsonArray{QStringLiteral("owner")}},
        {QStringLiteral("user@odata.bind"),
         base(graphHost) + QStringLiteral("/users('") + literal + QStringLiteral("')")},
    };
}

} // namespace

QUrl meUrl(const QString &graphHost)
{
    return QUrl(base(graphHost) + QStringLiteral("/me?$select=id"));
}

std::optional<QUrl> userUrl(const QString &graphHost, const QString &address)
{
    const std::optional<QString> segment = BackendPath::encodeSegment(address);
    if (!segment)
        return std::nullopt;
    return strictUrl(base(graphHost) + QStringLiteral("/users/") + *segment + QStringLiteral("?$select=id"));
}

QUrl chatsUrl(const QString &graphHost)
{
    return QUrl(base(graphHost) + QStringLiteral("/chats"));
}

std::optional<QUrl> messagesUrl(const QString &graphHost, const QString &chatId)
{
    const std::optional<QString> segment = BackendPath::encodeSegment(chatId);
    if (!segment)
        return std::nullopt;
    return strictUrl(base(graphHost) + QStringLiteral("/chats/") + *segment + QStringLiteral("/messages"));
}

QJsonObject chatBody(const QString &graphHost, const QString &meId, const QString &otherUserId)
{
    return QJsonObject{
        {QStringLiteral("chatType"), QStringLiteral("oneOnOne")},
        {QStringLiteral("members"), QJsonArray{member(graphHost, meId), member(graphHost, otherUserId)}}};
}

QJsonObject messageBody(const QString &text)
{
    // With the content type "text" Graph takes the message as plain characters, so a typed "<b>"
    // is not read as markup.
    return QJsonObject{
        {QStringLiteral("body"),
         QJsonObject{{QStringLiteral("contentType"), QStringLiteral("text")}, {QStringLiteral("content"), text}}}};
}

namespace {

// Returns only for a status from 200 to 299 and throws for the rest. The special cases must come
// before the range test, which would report them all as a plain http failure. Status 0 stands for
// no answer at all, with or without a message from the transport.
void check(int status, const QByteArray &body, bool lookup, const QString &transportError)
{
    if (status == 0) {
        if (!transportError.isEmpty())
            throw TeamsError::transport(transportError);
        throw TeamsError::http(-1, QStringLiteral("no response"));
    }
    if (status == 401 || status == 403)
        throw TeamsError::unauthorized();
    // Only in a user look-up does 404 mean a missing user; for other calls it falls through and
    // becomes http(404, ...).
    if (lookup && status == 404)
        throw TeamsError::notFound();
    // The cut comes before the decoding, so a long error page costs at most 256 bytes of work. A
    // piece that is not valid UTF-8 leaves an empty body, and the status still tells the failure.
    if (status < 200 || status > 299)
        throw TeamsError::http(status, decodeUtf8Strict(body.left(256)).value_or(QString()));
}

} // namespace

QString readId(int status, const QByteArray &body, bool lookup, const QString &transportError)
{
    check(status, body, lookup, transportError);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Reading the id before the tests is fine: malformed JSON gives a null document, whose object
    // is empty. A number, as in {"id": 7}, is not converted but reported as "decode".
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    if (!document.isObject() || !id.isString())
        throw TeamsError::http(status, QStringLiteral("decode"));
    return id.toString();
}

void requireSuccess(int status, const QByteArray &body, const QString &transportError)
{
    // Passes false for the look-up, so this path never throws notFound.
    check(status, body, false, transportError);
}

} // namespace TeamsGraph
} // namespace quillstead
