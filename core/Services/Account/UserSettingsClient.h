#pragma once

#include "core/Services/Account/UserSettingsHydrate.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>
#include <utility>

namespace quillstead {

// The core module's client of "/v1/user/settings": reads the whole settings object and writes
// the two model choices. Stateless but for its lifetime; uses the registered sign-in service's
// access token. Never forces a refresh or retries.
class UserSettingsClient
{
public:
    class ClientError : public ClientFailure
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
        explicit ClientError(const BackendFailure &failure);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // The base URL trimmed; a placeholder is kept as empty.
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
    BackendRoute route() const;
    QCoro::Task<void> write(QJsonObject body);

    QString m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
