/*
 * Sorts Slack failures into the shared FailureKind families and words them. A SlackError carries
 * two texts: the log text is composed once and handed to the base class, while description()
 * composes the user text from the stored values on each call.
 */
#include "core/Services/Account/SlackTokenSource.h"

#include "core/Services/Http/FailureSentence.h"

namespace quillstead {

namespace {

using Kind = SlackError::Kind;

// Slack's own error code is an answer the client does not accept, as a refused status is.
FailureKind familyOf(Kind kind, int status)
{
    switch (kind) {
    case Kind::tokenFetchFailed:
        // A negative status means that no HTTP answer came: -1 is a transport failure, 503 an http
        // one.
        return status < 0 ? FailureKind::transport : FailureKind::http;
    case Kind::slackApi:
        return FailureKind::http;
    case Kind::notSignedIn:
        return FailureKind::notSignedIn;
    case Kind::noAssistant:
        return FailureKind::notConfigured;
    case Kind::decode:
        return FailureKind::decode;
    }
    return FailureKind::transport;
}

QString describeSlack(Kind kind, int status, const QString &code, const QString &who)
{
    switch (kind) {
    case Kind::tokenFetchFailed:
        if (status < 0)
            return FailureSentence::of(FailureKind::transport, 0, QNetworkReply::NoError, who);
        return FailureSentence::of(FailureKind::http, status, QNetworkReply::NoError, who);
    case Kind::slackApi:
        return QStringLiteral("Slack API error: ") + code;
    case Kind::notSignedIn:
        return QStringLiteral("Not signed in to Ondi.");
    case Kind::noAssistant:
        return QStringLiteral("No assistant connection configured.");
    case Kind::decode:
        return QStringLiteral("Bad response from server.");
    }
    return {};
}

} // namespace

// The base class is built before the members, so `code` and `who` are still whole when its text is
// composed; the moves come after that. Only for a failed token fetch do the two texts differ: the
// log gets the bare status, the user a sentence made with the server's name.
SlackError::SlackError(Kind kind, int status, QString code, QString who)
    : ClientFailure(familyOf(kind, status),
                    kind == Kind::tokenFetchFailed
                        ? QStringLiteral("Token fetch failed (HTTP %1).").arg(status).toUtf8()
                        : describeSlack(kind, status, code, who).toUtf8(),
                    status, QNetworkReply::NoError)
    , m_kind(kind)
    , m_code(std::move(code))
    , m_who(who.isEmpty() ? FailureSentence::theServer : std::move(who))
{
}

QString SlackError::description() const
{
    return describeSlack(m_kind, status(), m_code, m_who);
}

} // namespace quillstead
