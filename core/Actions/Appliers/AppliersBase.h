#pragma once

// What the core appliers and their clients share about reaching the backend.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/BackendCall.h"

#include <QString>

#include <exception>

namespace quillstead {

// The texts every call to the integrations API shares.
namespace IntegrationsCopy {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString notDeployed;
extern const QString signInFirst;
// A call that got no answer: the network is the problem, not the connection or the sign-in, and
// the card may go again.
extern const QString unreachable;
} // namespace IntegrationsCopy

// A failure that got no answer at all (refused, timed out, no such host, a failed TLS handshake):
// a backend client's failure of kind transport that no owner cancelled.
bool gotNoAnswer(const std::exception_ptr &error);

// What an applier did. A failure's text is also the payload's errorMessage.
struct ApplyOutcome
{
    enum class Kind { applied, failed };
    Kind kind = Kind::applied;
    QString text;

    static ApplyOutcome applied() { return {Kind::applied, {}}; }
    static ApplyOutcome failed(QString text) { return {Kind::failed, std::move(text)}; }
    bool isApplied() const { return kind == Kind::applied; }
    bool operator==(const ApplyOutcome &) const = default;
};

// An applier's end: the payload stamped with the outcome it returns.
// A payload that can say its last try's answer was lost.
template <typename Payload>
concept TellsAnswerLost = requires(Payload payload)
{
    payload.answerLost = true;
};

template <typename Payload>
ApplyOutcome markFailed(Payload &payload, const QString &text)
{
    payload.status = ProposalStatus::failed;
    payload.errorMessage = text;
    if constexpr (TellsAnswerLost<Payload>)
        payload.answerLost.reset();
    return ApplyOutcome::failed(text);
}

// A write whose request went out and whose answer never came: failed, saying it may have gone through
// (`text`), and marked so the card offers a try again that only the person starts.
template <TellsAnswerLost Payload>
ApplyOutcome markMayHaveGone(Payload &payload, const QString &text)
{
    ApplyOutcome outcome = markFailed(payload, text);
    payload.answerLost = true;
    return outcome;
}

template <typename Payload>
ApplyOutcome markApplied(Payload &payload)
{
    payload.status = ProposalStatus::applied;
    payload.errorMessage.reset();
    if constexpr (TellsAnswerLost<Payload>)
        payload.answerLost.reset();
    return ApplyOutcome::applied();
}

// Trimmed; empty when it was blank or still holds "REPLACE_" anywhere (not configured).
QString cleanedBaseURL(const QString &text);

// The user's identity token on every request with "Content-Type: application/json", a 60 s limit,
// and one forced refresh after a 401 before the session is marked expired.
BackendRoute appliersRoute(const QString &base, CancellationToken lifetime);

// The integrations API (INTEGRATIONS_API_BASE_URL, read at each call) with the stored sign-in access
// token exactly as stored: never refreshed, and a missing or empty one is no sign-in. A 60 s limit.
BackendRoute integrationsAccessRoute(CancellationToken lifetime);

} // namespace quillstead
