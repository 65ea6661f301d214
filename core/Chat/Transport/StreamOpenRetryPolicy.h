#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

// How a chat turn opens its stream: which host each attempt goes to, how long it pauses first,
// what a failed answer leads to and how long a silent peer is waited for.
namespace StreamOpenRetryPolicy {

enum class Decision { retry, retryConsuming401Budget, retryAfterWakeProbe, fail };

// Pause before each attempt, indexed by the attempt (0 to 6).
inline constexpr std::array<qint64, 7> delayTableMs{0, 250, 1000, 2500, 5000, 10000, 15000};
inline constexpr int lastAttempt = 6;

// The most a turn waits in all on the pauses its rate limits (429) ask for.
inline constexpr qint64 rateLimitWaitMs = 60'000;

// An open whose response head has not come this long after it was sent has timed out. A turn makes
// at most silentOpensAllowed such opens, and repeats one only when its request never left (a
// connection that never opened): a gateway that takes the request and never answers ends the turn at
// the first, since the turn may be running behind it.
inline constexpr qint64 headLimitMs = 30'000;
inline constexpr int silentOpensAllowed = 2;
// No byte of the body for this long: the reply counts as cut off. A peer that keeps sending, however
// slowly, is never cut.
inline constexpr qint64 bodySilenceLimitMs = 60'000;

// The stored host when present and not empty (a wake probe may have moved the instance), else the
// host captured when the turn began.
std::optional<QString> hostForAttempt(const std::optional<QString> &captured, const std::optional<QString> &current);

Decision decide(int status, bool hasAttemptsLeft, bool used401Retry, bool usedWakeProbe);

// Draws a whole number from 0 up to and including the bound.
using JitterSource = std::function<qint64(qint64 maxInclusive)>;
JitterSource systemJitter();

// The table entry plus a jitter of up to a quarter of it; nothing for the first attempt.
qint64 pauseBeforeAttemptMs(int attempt, const JitterSource &jitter);

// After an open that got no answer, whether the turn ends at once rather than wait for the table's
// next attempt: the open found nothing listening (refused, no such host, no network) and the
// backend was already known unreachable, so nothing has answered since the last such open. Silent
// opens, closed connections and the statuses of a restarting server keep the table.
bool endsAtUnreachable(QNetworkReply::NetworkError error, bool backendKnownUnreachable);

// A success of this content type is a page for a browser (a captive portal's sign-in, a filter's
// notice), never the chat's event stream.
bool isPageType(const QByteArray &contentType);

// The pause before the attempt after a 429: the longer of what its Retry-After asks for and the
// table's pause. Nothing when that would take the turn's waits on rate limits (`waitedMs` so far)
// past rateLimitWaitMs: the turn then fails at once rather than keep the person waiting.
std::optional<qint64> pauseAfterRateLimitMs(std::optional<std::chrono::milliseconds> retryAfter, qint64 tablePauseMs,
                                            qint64 waitedMs);

} // namespace StreamOpenRetryPolicy

} // namespace quillstead
