#pragma once

// Where Slack user tokens come from: the integrations API mints one per connected Slack account,
// with the ids of its workspace and of the user. The action plugin, the reply mirror and the
// directory feed each hold a source of their own; none shares its cache with another.

#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// One minted Slack user token.
struct SlackToken
{
    QString accessToken; // the bearer of Slack Web API calls; never logged
    QString teamId;      // the workspace that posts with it
    QString userId;      // the signed-in user in that workspace
    QDateTime fetchedAt;
    bool operator==(const SlackToken &) const = default;
};

// A failed token exchange or Slack Web API call. description() is the user text, what() the log's.
class SlackError : public ClientFailure
{
public:
    enum class Kind { tokenFetchFailed, slackApi, notSignedIn, noAssistant, decode };

    // A non-2xx answer from `who` (empty: Ondi's server), named mid-sentence; -1 when there was no HTTP answer.
    static SlackError tokenFetchFailed(int status, QString who = {})
    {
        return SlackError(Kind::tokenFetchFailed, status, {}, std::move(who));
    }
    // Slack's own error code.
    static SlackError slackApi(QString code) { return SlackError(Kind::slackApi, 0, std::move(code)); }
    static SlackError notSignedIn() { return SlackError(Kind::notSignedIn, 0, {}); }
    static SlackError noAssistant() { return SlackError(Kind::noAssistant, 0, {}); }
    static SlackError decode() { return SlackError(Kind::decode, 0, {}); }

    Kind kind() const { return m_kind; }
    const QString &code() const { return m_code; }
    QString description() const;

private:
    SlackError(Kind kind, int status, QString code, QString who = {});
    Kind m_kind;
    QString m_code;
    QString m_who;
};

class SlackTokenSource
{
public:
    virtual ~SlackTokenSource() = default;
    // The account's token (none: the primary Slack connection). Throws SlackError, or the
    // transport's failure unchanged.
    virtual QCoro::Task<SlackToken> fetchToken(std::optional<QString> account) = 0;
};

} // namespace quillstead
