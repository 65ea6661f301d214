#pragma once

// What the three directory feeds (Slack members, Google People connections, Microsoft Graph users)
// share: the provider, the one error type, the Retry-After reading and the page fetch. Each feed
// reads its directory page by page with the user's token and upserts rows of its own source into
// the contact memory; nothing is kept between runs. Main thread.

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/ClientFailure.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Http/ProviderCall.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>

namespace quillstead {

enum class DirectorySyncProvider { slack, google, microsoft };

// "slack", "google" or "microsoft".
QString directoryProviderName(DirectorySyncProvider provider);

class DirectorySyncError : public ClientFailure
{
public:
    enum class Kind {
        http,            // an answer the feed does not accept: status()
        notConnected,    // the token is missing or was refused (401; Slack: ok false)
        scopeNotGranted, // 403
        rateLimited,     // Slack kept answering 429
        decode,          // an answer the feed could not read
        transport,       // no answer: the transport's message
        cancelled,
        noAccount, // the provider has no account to sync
    };

    DirectorySyncError(DirectorySyncProvider provider, Kind kind, int status = 0, QString detail = {});

    DirectorySyncProvider provider() const { return m_provider; }
    Kind kind() const { return m_kind; }
    // The feed's user-facing text ("Google People API returned HTTP 500."); what() too.
    QString description() const;

private:
    DirectorySyncProvider m_provider;
    Kind m_kind;
    QString m_detail;
};

namespace DirectorySyncRules {

// The Retry-After header read as seconds (RetryAfter::seconds): nothing for a missing header or any
// other text (an HTTP date).
std::optional<double> retryAfterSeconds(const HttpResponse &response);

// A GET through ProviderCall with "Accept: application/json", repeated on 429 as `rateLimit` asks.
// A response with no head (refused, timed out) throws transport; a cancelled token throws cancelled.
QCoro::Task<HttpResponse> get(DirectorySyncProvider provider, QUrl url, QString token,
                              std::chrono::milliseconds timeout, QList<std::pair<QByteArray, QByteArray>> extraHeaders,
                              CancellationToken cancellation, ProviderCall::RateLimitRetry rateLimit);

// Trimmed of white space and line breaks; empty counts as absent.
std::optional<QString> trimmed(const std::optional<QString> &text);
// Trimmed of spaces and tabs only (a line break stays).
QString trimmedSpacesAndTabs(const QString &text);

// A Google or Graph answer refused: 401 notConnected, 403 scopeNotGranted, any other status http
// (logged as "<label> HTTP <status>" unless it is 429).
[[noreturn]] void failForStatus(DirectorySyncProvider provider, int status, const char *label);
// An accepted answer that did not decode: logged as "<label> decode failed: <error>".
[[noreturn]] void failDecode(DirectorySyncProvider provider, const char *label, const QString &error);

// Waits on the shared clock; a cancelled wait throws cancelled when `throwOnCancel`.
QCoro::Task<void> pause(DirectorySyncProvider provider, std::chrono::milliseconds duration,
                        CancellationToken cancellation, bool throwOnCancel);

} // namespace DirectorySyncRules

} // namespace quillstead
