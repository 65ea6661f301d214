/*
 * Sends copies of nicknames, preferences and alias decisions to the backend. Each public function
 * builds a JSON body whose "action" names the operation, and `post` delivers them all to the same
 * endpoint. Delivery is best effort: without a usable base address or token nothing is sent, and
 * failed sends are logged at debug level and not retried. Nothing is reported back to the caller.
 */
#include "core/Services/Contacts/ContactRoutingMirror.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <utility>

namespace quillstead::ContactRoutingMirror {

namespace {

BackendRoute mirrorRoute()
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = BackendToken::storedAccess;
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    route.jsonContentTypeAlways = true;
    return route;
}

QCoro::Task<void> post(QJsonObject body)
{
    // One route serves the base look-up, the token and the send, so all three work from the same
    // settings.
    const BackendRoute route = mirrorRoute();
    const auto base = BackendCall::baseOf(route);
    // Checked before the token, so an unconfigured backend never causes a token request.
    if (!base || AppConfig::isPlaceholder(*base))
        co_return;
    const auto token = co_await BackendCall::token(route);
    if (!token)
        co_return;
    // Appended as text: a base ending in "/" gives two slashes.
    if (!BackendCall::endpoint(route, *base, QStringLiteral("/v1/tools/remember")))
        co_return;
    // Read for the log line alone; a body without an action shows as "?".
    const QString action = body.value(QStringLiteral("action")).toString(QStringLiteral("?"));
    BackendRequest request;
    request.method = "POST";
    request.path = BackendPath("/v1/tools/remember");
    request.jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // A `std::exception` from the send is logged and goes no further, so the awaiting function
    // finishes normally.
    try {
        const HttpResponse response = co_await BackendCall::send(route, request);
        if (!response.isSuccess())
            qCDebug(Log::contactsMirror, "ContactRoutingMirror::post: mirror non-2xx: %d action=%s", response.status,
                    qUtf8Printable(action));
    } catch (const std::exception &error) {
        qCDebug(Log::contactsMirror, "ContactRoutingMirror::post: mirror error: %s", error.what());
    }
}

} // namespace

QCoro::Task<void> setNickname(QString phrase, QString contactId)
{
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("remember_nickname")},
                              {QStringLiteral("phrase"), phrase},
                              {QStringLiteral("contact_id"), contactId}};
    co_await post(body);
}

// Parameters are taken by value because the task outlives the call: the resolver detaches it and
// its own strings may be gone before the request is sent.
QCoro::Task<void> setPreference(QString contactId, QString key, QString value)
{
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("set_preference")},
                              {QStringLiteral("contact_id"), contactId},
                              {QStringLiteral("key"), key},
                              {QStringLiteral("value"), value}};
    co_await post(body);
}

QCoro::Task<void> confirmAlias(QString query, QString channel, QString contactId)
{
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("remember_alias")},
                              {QStringLiteral("query"), query},
                              {QStringLiteral("channel"), channel},
                              {QStringLiteral("contact_id"), contactId}};
    co_await post(body);
}

// Same fields as `confirmAlias`; only the action tells the backend whether the pairing was
// accepted or refused.
QCoro::Task<void> rejectAlias(QString query, QString channel, QString contactId)
{
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("reject_alias")},
                              {QStringLiteral("query"), query},
                              {QStringLiteral("channel"), channel},
                              {QStringLiteral("contact_id"), contactId}};
    co_await post(body);
}

} // namespace quillstead::ContactRoutingMirror
