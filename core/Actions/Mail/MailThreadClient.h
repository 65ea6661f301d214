#pragma once

#include "core/Actions/Mail/MailThread.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quillstead {

// The failure of a thread fetch, with the text the user is shown.
class MailThreadClientError : public ClientFailure
{
public:
    enum class Kind { http, decode, transport, notConfigured, notSignedIn };

    explicit MailThreadClientError(const BackendFailure &failure);
    static MailThreadClientError http(int status, QString body);
    static MailThreadClientError decode(QString what);

    Kind kind() const { return m_kind; }
    // http: the first 256 bytes of the answer as UTF-8 (empty when not valid UTF-8).
    const QString &body() const { return m_body; }
    QString errorDescription() const;

private:
    MailThreadClientError(Kind kind, FailureKind family, int status, const QString &detail,
                          QNetworkReply::NetworkError error);

    Kind m_kind;
    QString m_body;
};

// Reads one whole mail thread through the backend's tool endpoint with the user's access token. A 401
// forces one refresh and one retry; a refusal that stays marks the session expired.
class MailThreadClient
{
public:
    // The base URL trimmed; a placeholder counts as not configured. Default: CONTACTS_API_BASE_URL.
    explicit MailThreadClient(std::optional<QString> baseURL = std::nullopt);

    const QString &baseURL() const { return m_baseURL; }

    // Throws MailThreadClientError.
    QCoro::Task<MailThreadFetchResult> fetchThread(MailThreadProvider provider, QString threadId,
                                                   std::optional<QString> account);

private:
    QString m_baseURL;
    OwnerLifetime m_lifetime;
};

// What a thread view awaits to load its thread; the app passes one backed by the client, the gallery
// and the tests pass fixtures.
using MailThreadFetcher = std::function<QCoro::Task<MailThreadFetchResult>(
    MailThreadProvider provider, QString threadId, std::optional<QString> account)>;

namespace MailThreadFetchers {

// A fetcher that makes a client with the configured base URL for each load.
MailThreadFetcher live();

} // namespace MailThreadFetchers

} // namespace quillstead
