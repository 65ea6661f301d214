/*
 * Stamps backend requests with the client version, watches the answers for the status that demands
 * an update, and decides when an update may be installed. BackendHTTP::send() joins the first two:
 * prepare() adds the header value, the request goes out, and observe() calls the hook on a 426.
 * Both work from what configure() last stored, so an unconfigured layer sends requests unchanged
 * and reports nothing.
 */
#include "core/Services/ClientUpdate.h"

#include "core/Chat/MessageDeletionPolicy.h"
#include "core/Services/SharedInstance.h"

namespace quillstead {

std::optional<QString> ClientVersionHeader::value(const QString &platform, const std::optional<QString> &build)
{
    if (!build)
        return std::nullopt;
    const QString trimmed = build->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // One foreign character drops the whole value: "1.4.2" passes, "1.4-beta" gives no header.
    for (const QChar ch : trimmed) {
        if (!ch.isNumber() && ch != u'.')
            return std::nullopt;
    }
    return platform + u'/' + trimmed;
}

bool ClientUpdateRequired::isUpdateRequired(int status)
{
    return status == statusCode;
}

BackendHTTP &BackendHTTP::shared()
{
    return SharedInstance<BackendHTTP>::get();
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
        // Copied under the lock, so a configure() on another thread can't change the string while
        // it is encoded below.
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
        // The copy keeps the callable alive even if configure() replaces the stored one during the
        // call.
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

bool AutoUpdatePolicy::canInstallNow(const AutoUpdateActivity &activity, bool updateRequired)
{
    if (activity.voiceOrApprovalBusy)
        return false;
    if (updateRequired)
        return true;
    if (activity.agentTurnsInFlight > 0 || activity.operationsInFlight > 0)
        return false;
    // Recent input holds back only a frontmost app; at exactly 300 seconds the wait is over.
    if (activity.appIsFrontmost && activity.secondsSinceUserInput < frontmostIdleSeconds)
        return false;
    return true;
}

CatchupDismissOutcome CatchupDismissOutcome::from(std::optional<int> httpStatus)
{
    // A dismissal is a server delete: the same reading of the answer.
    switch (ServerDeleteOutcome::fromHttpStatus(httpStatus).value()) {
    case ServerDeleteOutcome::deleted:
        return removed;
    case ServerDeleteOutcome::alreadyGone:
        return alreadyGone;
    case ServerDeleteOutcome::failed:
        break;
    }
    return failed;
}

} // namespace quillstead
