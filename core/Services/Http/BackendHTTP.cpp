#include "core/Services/Http/BackendHTTP.h"

#include "core/Services/Http/ClientUpdate.h"

namespace quillstead {

BackendHTTP &BackendHTTP::shared()
{
    static BackendHTTP instance;
    return instance;
}

void BackendHTTP::configure(std::optional<QString> headerValue, UpdateRequiredHook onUpdateRequired)
{
    std::lock_guard lock(m_lock);
    m_headerValue = std::move(headerValue);
    m_onUpdateRequired = std::move(onUpdateRequired);
}

HttpRequest BackendHTTP::prepare(HttpRequest request) const
{
    std::optional<QString> value;
    {
        std::lock_guard lock(m_lock);
        value = m_headerValue;
    }
    if (value)
        request.setHeader(ClientVersionHeader::name, value->toUtf8());
    return request;
}

void BackendHTTP::observe(const HttpResponse &response) const
{
    if (!response.headReceived() || !ClientUpdateRequired::isUpdateRequired(response.status))
        return;
    UpdateRequiredHook hook;
    {
        std::lock_guard lock(m_lock);
        hook = m_onUpdateRequired;
    }
    if (hook)
        hook(); // outside the lock: the hook may reconfigure the layer
}

QCoro::Task<HttpResponse> BackendHTTP::send(HttpRequest request, CancellationToken token) const
{
    // The header is read before the send and the hook after it, so a reconfiguration in between
    // is seen by the second read.
    HttpResponse response = co_await HttpClient::send(prepare(std::move(request)), std::move(token));
    observe(response);
    co_return response;
}

} // namespace quillstead
