#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/ClientFailure.h"
#include "core/Services/Http/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace quillstead {

// One request to a provider's own API (Google, Microsoft Graph, Slack) with the user's token for
// that provider, beside BackendCall for the backend: the bearer header, the repeats a rate limit
// earns, and the failures of a request that got no answer. Every answer comes back as it arrived;
// what a status means is the client's.
namespace ProviderCall {

// What an answer of 429 earns: up to `attempts` requests in all, each repeat after the pause read
// from the refusal before it. The last refusal comes back as it is.
struct RateLimitRetry
{
    int attempts = 1;
    std::function<std::chrono::milliseconds(const HttpResponse &refusal)> pause;
};

struct Options
{
    QString token;
    CancellationToken cancellation;
    // Turns "no answer" and "cancelled" into the client's error type. None: such a response comes
    // back as it is, and a cancelled pause ends the repeats with the refusal before it.
    RaiseFailure raise = nullptr;
    RateLimitRetry rateLimit;
};

QCoro::Task<HttpResponse> send(HttpRequest request, Options options);
// The plain call: no repeats, and a request without an answer comes back as it is.
QCoro::Task<HttpResponse> send(HttpRequest request, QString token, CancellationToken cancellation);

} // namespace ProviderCall

} // namespace quillstead
