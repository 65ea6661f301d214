/*
 * Gives the directory feeds one error type and the shared steps of a page fetch. get sends the
 * request and returns the response for the caller to judge; a failure of the call itself is raised
 * as a DirectorySyncError through a function chosen by provider. The caller then checks status and
 * body and hands a refusal to failForStatus or failDecode, which throw and never return. pause
 * spaces out the pages. The helpers keep no state between calls, so the provider is passed along
 * each time.
 */
#include "core/Services/Contacts/DirectorySync.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/RetryAfter.h"

#include <utility>

namespace quillstead {

QString directoryProviderName(DirectorySyncProvider provider)
{
    switch (provider) {
    case DirectorySyncProvider::slack:
        return QStringLiteral("slack");
    case DirectorySyncProvider::google:
        return QStringLiteral("google");
    case DirectorySyncProvider::microsoft:
        return QStringLiteral("microsoft");
    }
    // Reached only with a value outside the enumerators; the result is then a null string.
    return {};
}

namespace {

const char *kindName(DirectorySyncError::Kind kind)
{
    switch (kind) {
    case DirectorySyncError::Kind::http:
        return "http";
    case DirectorySyncError::Kind::notConnected:
        return "notConnected";
    case DirectorySyncError::Kind::scopeNotGranted:
        return "scopeNotGranted";
    case DirectorySyncError::Kind::rateLimited:
        return "rateLimited";
    case DirectorySyncError::Kind::decode:
        return "decode";
    case DirectorySyncError::Kind::transport:
        return "transport";
    case DirectorySyncError::Kind::cancelled:
        return "cancelled";
    case DirectorySyncError::Kind::noAccount:
        return "noAccount";
    }
    return "unknown";
}

using Kind = DirectorySyncError::Kind;

// A refused token, a scope not granted and a rate limit are answers the feed does not accept.
constexpr FailureKindPair<Kind> kinds[] = {
    {FailureKind::http, Kind::http},
    {FailureKind::http, Kind::notConnected},
    {FailureKind::http, Kind::scopeNotGranted},
    {FailureKind::http, Kind::rateLimited},
    {FailureKind::decode, Kind::decode},
    {FailureKind::transport, Kind::transport},
    {FailureKind::cancelled, Kind::cancelled},
    {FailureKind::notConfigured, Kind::noAccount},
};

QString describeDirectory(DirectorySyncProvider provider, Kind kind, int status, const QString &detail)
{
    using K = Kind;
    // Transport, cancelled and noAccount read the same for each provider, so they return here; the
    // remaining kinds go on to the provider's own wording.
    switch (kind) {
    case K::transport:
        return QStringLiteral("The %1 directory could not be reached: %2").arg(directoryProviderName(provider), detail);
    case K::cancelled:
        return QStringLiteral("The %1 directory sync was cancelled.").arg(directoryProviderName(provider));
    case K::noAccount:
        return QStringLiteral("No connected %1 account.").arg(directoryProviderName(provider));
    default:
        break;
    }
    // For Google and Microsoft the inner default covers http and rateLimited, so those texts need
    // the status: 500 gives "Google People API returned HTTP 500."
    switch (provider) {
    case DirectorySyncProvider::google:
        switch (kind) {
        case K::notConnected:
            return QStringLiteral("Google access token rejected. Reconnect Google in Integrations.");
        case K::scopeNotGranted:
            return QStringLiteral("Ondi doesn't have permission to read your Google Contacts. Reconnect Google "
                                  "and check the 'Contacts' box.");
        case K::decode:
            return QStringLiteral("Couldn't parse the response from the Google People API.");
        default:
            return QStringLiteral("Google People API returned HTTP %1.").arg(status);
        }
    case DirectorySyncProvider::microsoft:
        switch (kind) {
        case K::notConnected:
            return QStringLiteral("Microsoft access token rejected. Reconnect Microsoft in Integrations.");
        case K::scopeNotGranted:
            return QStringLiteral("Ondi doesn't have permission to read your Microsoft directory.");
        case K::decode:
            return QStringLiteral("Couldn't parse the response from Microsoft Graph.");
        default:
            return QStringLiteral("Microsoft Graph returned HTTP %1.").arg(status);
        }
    case DirectorySyncProvider::slack:
        break;
    }
    // Slack's errors carry no texts of their own.
    QString text = QStringLiteral("SlackDirectorySync.") + QLatin1String(kindName(kind));
    // A zero status means none was given: decode gives "SlackDirectorySync.decode", http with 500
    // gives "SlackDirectorySync.http(500)".
    if (status != 0)
        text += QStringLiteral("(%1)").arg(status);
    return text;
}

} // namespace

// The base is initialised before the members, so describeDirectory still sees the full detail;
// m_detail takes it over by move afterwards. The base gets the coarse kind from the table
// (notConnected becomes FailureKind::http), while kind() keeps the exact one.
DirectorySyncError::DirectorySyncError(DirectorySyncProvider provider, Kind kind, int status, QString detail)
    : ClientFailure(familyKindOf(kinds, kind), describeDirectory(provider, kind, status, detail).toUtf8(), status,
                    QNetworkReply::NoError)
    , m_provider(provider)
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString DirectorySyncError::description() const
{
    return describeDirectory(m_provider, m_kind, status(), m_detail);
}

namespace DirectorySyncRules {

std::optional<double> retryAfterSeconds(const HttpResponse &response)
{
    return RetryAfter::seconds(response.header("Retry-After"));
}

namespace {

// The provider is a template argument, so an instantiation takes just the failure and its address
// fits RaiseFailure. Cancellation keeps its own kind; other failures become transport with status
// 0 and the failure's message.
template <DirectorySyncProvider provider>
[[noreturn]] void raiseFor(const BackendFailure &failure)
{
    if (failure.kind == FailureKind::cancelled)
        throw DirectorySyncError(provider, DirectorySyncError::Kind::cancelled);
    throw DirectorySyncError(provider, DirectorySyncError::Kind::transport, 0, failure.message);
}

RaiseFailure raiseFor(DirectorySyncProvider provider)
{
    switch (provider) {
    case DirectorySyncProvider::slack:
        return &raiseFor<DirectorySyncProvider::slack>;
    case DirectorySyncProvider::google:
        return &raiseFor<DirectorySyncProvider::google>;
    case DirectorySyncProvider::microsoft:
        break;
    }
    // Microsoft leaves the switch by break and shares this return, which also covers a value
    // outside the enumerators.
    return &raiseFor<DirectorySyncProvider::microsoft>;
}

} // namespace

// The parameters are values because the coroutine is suspended during the request: references to a
// caller's temporaries could dangle by then.
QCoro::Task<HttpResponse> get(DirectorySyncProvider provider, QUrl url, QString token,
                              std::chrono::milliseconds timeout, QList<std::pair<QByteArray, QByteArray>> extraHeaders,
                              CancellationToken cancellation, ProviderCall::RateLimitRetry rateLimit)
{
    HttpRequest request;
    request.url = std::move(url);
    request.timeout = timeout;
    request.setHeader("Accept", "application/json");
    for (const auto &header : extraHeaders)
        request.setHeader(header.first, header.second);
    ProviderCall::Options call;
    call.token = std::move(token);
    call.cancellation = std::move(cancellation);
    call.raise = raiseFor(provider);
    call.rateLimit = std::move(rateLimit);
    HttpResponse response = co_await ProviderCall::send(std::move(request), std::move(call));
    co_return response;
}

// "  Ana\n" gives "Ana"; text of blanks only gives nothing, like absent text.
std::optional<QString> trimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString value = text->trimmed();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The bound stops the scan on text of blanks only: for three spaces begin reaches 3, the
    // second loop does not run and the result is empty. For " Ana\n " the last space goes, then
    // the line break ends the second loop and stays.
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Expects a status the caller has already refused. It does not test for success, so a 200 passed
// here would throw http too.
void failForStatus(DirectorySyncProvider provider, int status, const char *label)
{
    using Kind = DirectorySyncError::Kind;
    if (status == 401)
        throw DirectorySyncError(provider, Kind::notConnected, status);
    if (status == 403)
        throw DirectorySyncError(provider, Kind::scopeNotGranted, status);
    // A 429 is thrown as http with its status as well, just without the log line.
    if (status != 429)
        qCCritical(Log::contacts, "%s HTTP %d", label, status);
    throw DirectorySyncError(provider, Kind::http, status);
}

void failDecode(DirectorySyncProvider provider, const char *label, const QString &error)
{
    qCCritical(Log::contacts, "%s decode failed: %s", label, qUtf8Printable(error));
    throw DirectorySyncError(provider, DirectorySyncError::Kind::decode);
}

QCoro::Task<void> pause(DirectorySyncProvider provider, std::chrono::milliseconds duration,
                        CancellationToken cancellation, bool throwOnCancel)
{
    // A false result means the wait was cancelled. Without throwOnCancel the pause then simply
    // ends and the caller carries on.
    const bool slept = co_await Clock::shared().sleep(duration, cancellation);
    if (!slept && throwOnCancel)
        throw DirectorySyncError(provider, DirectorySyncError::Kind::cancelled);
}

} // namespace DirectorySyncRules

} // namespace quillstead
