/*
 * Sends an authorised request and loops only over answers of 429, pausing between attempts. With a
 * raise function, a cancellation or a missing answer leaves as that client's error; without one,
 * the response itself is returned for the caller to inspect.
 */
#include "core/Services/Http/ProviderCall.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Http/BackendCall.h"

namespace quillstead {

namespace {

[[noreturn]] void fail(RaiseFailure raise, BackendFailure failure)
{
    raise(failure);
    throw BackendError(failure); // a raise that returned: never lets the call go on
}

[[noreturn]] void failCancelled(RaiseFailure raise)
{
    BackendFailure failure;
    failure.kind = FailureKind::cancelled;
    failure.networkError = QNetworkReply::OperationCanceledError;
    failure.message = QStringLiteral("operation cancelled");
    fail(raise, failure);
}

} // namespace

QCoro::Task<HttpResponse> ProviderCall::send(HttpRequest request, Options options)
{
    BackendCall::authorise(request, options.token);
    for (int attempt = 1;; ++attempt) {
        HttpResponse response = co_await HttpClient::send(request, options.cancellation);
        if (options.raise) {
            // The token is asked as well, so a cancellation that came too late to stop the request
            // still ends the call, even with an answer in hand.
            if (response.cancelled || options.cancellation.isCancelled())
                failCancelled(options.raise);
            if (!response.headReceived()) {
                BackendFailure failure;
                failure.kind = response.answerLost() ? FailureKind::answerLost : FailureKind::transport;
                failure.networkError = response.networkError;
                failure.message = response.errorString;
                fail(options.raise, failure);
            }
        }
        // With attempts at 3 there are at most three requests and two pauses. At the default of 1
        // the first 429 returns here, so pause may stay empty; a higher count needs it set.
        if (response.status != 429 || attempt >= options.rateLimit.attempts)
            co_return response;
        const bool slept = co_await Clock::shared().sleep(options.rateLimit.pause(response), options.cancellation);
        if (!slept) {
            if (options.raise)
                failCancelled(options.raise);
            co_return response;
        }
    }
}

// Not a coroutine: GCC 12 destroys a braced temporary passed to a coroutine in a co_await twice, so
// callers pass plain arguments and the options are built here.
QCoro::Task<HttpResponse> ProviderCall::send(HttpRequest request, QString token, CancellationToken cancellation)
{
    Options options;
    options.token = std::move(token);
    options.cancellation = std::move(cancellation);
    return send(std::move(request), std::move(options));
}

} // namespace quillstead
