#pragma once

#include "core/Services/UserSettingsHydrate.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <exception>
#include <optional>
#include <utility>

namespace quillstead {

// The core module's client of "/v1/user/settings": reads the whole settings object and writes
// the two model choices. Stateless; uses the access token of AuthBridge::shared(). Never
// refreshes or retries.
class UserSettingsClient
{
public:
    class ClientError : public std::exception
    {
    public:
        enum class Kind {
            http,          // a status outside 200-299 other than 404
            notConfigured, // the base URL is empty or the endpoint does not form a URL
            notSignedIn,   // no token provider or no access token
            decode,        // the 2xx body is not a valid settings object
            transport,     // no answer (connection, time-out)
        };
        ClientError(Kind kind, int status = 0, QString detail = {});
        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        const char *what() const noexcept override { return m_what.constData(); }

    private:
        Kind m_kind;
        int m_status;
        QByteArray m_what;
    };

    // The base URL trimmed; one that contains "REPLACE_" is kept as empty.
    explicit UserSettingsClient(const QString &baseURL);

    const QString &baseURL() const { return m_baseURL; }
    bool isConfigured() const { return !m_baseURL.isEmpty(); }

    // None when the server holds no settings for the user (404).
    QCoro::Task<std::optional<UserSettingsHydrate>> hydrate();
    // Never fail; a rejected answer or a transport failure is only logged.
    QCoro::Task<void> setChatModel(std::optional<QString> model);
    QCoro::Task<void> setCatchupModel(std::optional<QString> model);

    // Every missing value becomes JSON null, so the key is sent and clears the setting.
    static QJsonObject sparseBody(const QList<std::pair<QString, std::optional<QString>>> &values);

private:
    std::optional<QUrl> endpoint() const;
    QCoro::Task<void> write(QJsonObject body);

    QString m_baseURL;
};

} // namespace quillstead
