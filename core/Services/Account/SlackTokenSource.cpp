#include "core/Services/Account/SlackTokenSource.h"

#include "core/Services/Http/FailureSentence.h"

namespace quillstead {

SlackError::SlackError(Kind kind, int status, QString code, QString who)
    : m_kind(kind)
    , m_status(status)
    , m_code(std::move(code))
    , m_who(who.isEmpty() ? FailureSentence::theServer : std::move(who))
    , m_what(kind == Kind::tokenFetchFailed ? QStringLiteral("Token fetch failed (HTTP %1).").arg(status).toUtf8()
                                            : description().toUtf8())
{
}

QString SlackError::description() const
{
    switch (m_kind) {
    case Kind::tokenFetchFailed:
        if (m_status < 0)
            return FailureSentence::of(FailureKind::transport, 0, QNetworkReply::NoError, m_who);
        return FailureSentence::of(FailureKind::http, m_status, QNetworkReply::NoError, m_who);
    case Kind::slackApi:
        return QStringLiteral("Slack API error: ") + m_code;
    case Kind::notSignedIn:
        return QStringLiteral("Not signed in to Ondi.");
    case Kind::noAssistant:
        return QStringLiteral("No assistant connection configured.");
    case Kind::decode:
        return QStringLiteral("Bad response from server.");
    }
    return {};
}

} // namespace quillstead
