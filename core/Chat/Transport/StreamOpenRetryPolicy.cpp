/*
 * Settles what happens between two attempts to open a stream: the host, whether a failure allows
 * another try, and the pause. The functions keep no state, so the caller carries the attempt
 * number, the used flags and the time waited. Unless it sets usedWakeProbe after a wake probe,
 * decide() keeps asking for another one.
 */
#include "core/Chat/Transport/StreamOpenRetryPolicy.h"

#include <QRandomGenerator>
#include <algorithm>

namespace quillstead {

std::optional<QString> StreamOpenRetryPolicy::hostForAttempt(const std::optional<QString> &captured,
                                                             const std::optional<QString> &current)
{
    if (current && !current->isEmpty())
        return current;
    return captured;
}

StreamOpenRetryPolicy::Decision StreamOpenRetryPolicy::decide(int status, bool hasAttemptsLeft, bool used401Retry,
                                                              bool usedWakeProbe)
{
    const bool gatewayError = status == 502 || status == 503 || status == 504;
    if (gatewayError && !usedWakeProbe)
        return Decision::retryAfterWakeProbe; // whatever the attempt budget
    if (!hasAttemptsLeft)
        return Decision::fail;
    // A gateway error whose wake probe is used up comes through here on the ordinary budget: 503
    // gives retry while attempts are left.
    if (status >= 500 || status == 429)
        return Decision::retry;
    if (status == 401)
        return used401Retry ? Decision::fail : Decision::retryConsuming401Budget;
    return Decision::fail;
}

bool StreamOpenRetryPolicy::endsAtUnreachable(QNetworkReply::NetworkError error, bool backendKnownUnreachable)
{
    if (!backendKnownUnreachable)
        return false;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError: // Qt's word for "network unreachable"
        return true;
    default:
        return false;
    }
}

bool StreamOpenRetryPolicy::isPageType(const QByteArray &contentType)
{
    // Parameters and letter case are dropped, so "Text/HTML; charset=utf-8" compares as
    // "text/html".
    const QByteArray media = contentType.split(';').first().trimmed().toLower();
    return media == "text/html" || media == "application/xhtml+xml";
}

StreamOpenRetryPolicy::JitterSource StreamOpenRetryPolicy::systemJitter()
{
    return [](qint64 maxInclusive) -> qint64 {
        if (maxInclusive <= 0)
            return 0;
        // bounded() excludes its upper limit, hence the 1 added to make maxInclusive reachable.
        return static_cast<qint64>(QRandomGenerator::global()->bounded(static_cast<quint64>(maxInclusive) + 1));
    };
}

qint64 StreamOpenRetryPolicy::pauseBeforeAttemptMs(int attempt, const JitterSource &jitter)
{
    const qint64 delay = delayTableMs[static_cast<size_t>(std::clamp(attempt, 0, lastAttempt))];
    if (delay == 0)
        return 0;
    // For attempt 2 the delay is 1000 and the bound 250, giving 1000 to 1250 ms; the clamp holds
    // for a jitter source that returns more.
    const qint64 bound = delay / 4;
    return delay + std::clamp<qint64>(jitter(bound), 0, bound);
}

std::optional<qint64> StreamOpenRetryPolicy::pauseAfterRateLimitMs(std::optional<std::chrono::milliseconds> retryAfter,
                                                                   qint64 tablePauseMs, qint64 waitedMs)
{
    // Capping at one past the limit is enough for a refusal: with nothing waited yet, 60,001 is
    // refused and 60,000 granted.
    const qint64 asked = retryAfter ? std::min<qint64>(retryAfter->count(), rateLimitWaitMs + 1) : 0;
    const qint64 pause = std::max(asked, tablePauseMs);
    // After 45,000 ms of waiting, 15,000 remain, so a pause of 20,000 gives nothing.
    if (pause > rateLimitWaitMs - waitedMs)
        return std::nullopt;
    return pause;
}

} // namespace quillstead
