#include "core/Services/Account/SlackTokenSource.h"

namespace quillstead {

SlackError::SlackError(Kind kind, int status, QString code)
    : m_kind(kind)
    , m_status(status)
    , m_code(std::move(code))
    , m_what(description().toUtf8())
{
}

QString SlackError::description() const
{
    switch (m_kind) {
    case Kind::tokenFetchFailed:
        return QStringLiteral("Token fetch failed (HTTP %1).").arg(m_status);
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
