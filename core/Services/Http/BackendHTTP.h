#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace quillstead {

// The shared request layer of backend clients: stamps the client version header on every request
// that goes through it and reports every HTTP 426 through a hook. It never changes a response,
// never retries and raises no error of its own; transport failures stay in the response as the
// HttpClient seam reports them.
class BackendHTTP
{
public:
    using UpdateRequiredHook = std::function<void()>;

    BackendHTTP() = default;
    BackendHTTP(const BackendHTTP &) = delete;
    BackendHTTP &operator=(const BackendHTTP &) = delete;

    // The process-wide layer, unconfigured until start-up configures it.
    static BackendHTTP &shared();

    // Replaces both fields together, so passing nothing clears one; the last call wins.
    void configure(std::optional<QString> headerValue, UpdateRequiredHook onUpdateRequired);

    // A copy carrying the configured header value (replacing any value of that name); unchanged
    // when no value is configured.
    HttpRequest prepare(HttpRequest request) const;
    // Calls the hook when the response is an HTTP answer with status 426.
    void observe(const HttpResponse &response) const;

    // prepare, send through HttpClient, observe; the response comes back as it arrived.
    QCoro::Task<HttpResponse> send(HttpRequest request, CancellationToken token = {}) const;

private:
    mutable std::mutex m_lock; // guards the two fields only; never held across a send or the hook
    std::optional<QString> m_headerValue;
    UpdateRequiredHook m_onUpdateRequired;
};

} // namespace quillstead
