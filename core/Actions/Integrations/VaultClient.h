#pragma once

#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Actions/Policy/PolicyScope.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillstead {

// Authorised JSON requests to the chat backend's vault. What is sent (a login's password, a
// one-time-code key) is never logged: a failure logs the method, the path and the status only.
// Main thread.
class VaultClient
{
public:
    class ClientError : public ClientFailure
    {
    public:
        enum class Kind { badResponse, notConfigured, notSignedIn, network };

        explicit ClientError(const BackendFailure &failure);
        static ClientError badResponse(int status);

        Kind kind() const { return m_kind; }
        // The user's text of the failure.
        std::optional<QString> errorDescription() const;

    private:
        ClientError(Kind kind, FailureKind family, int status, QNetworkReply::NetworkError networkError);
        Kind m_kind;
    };

    // Without a base URL: CHAT_API_BASE_URL as configured at each call.
    explicit VaultClient(std::optional<QString> baseURL = std::nullopt);

    // The application's client unless a test installed another through SharedInstance<VaultClient>.
    static VaultClient &shared();

    // The answer's body for a status from 200 to 299; every answer is shown to the policy observer
    // with `context` first. Throws ClientError.
    QCoro::Task<QByteArray> request(QString path, QByteArray method, std::optional<QJsonObject> body,
                                    PolicyContext context = {});

private:
    BackendRoute route() const;

    std::optional<QString> m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
