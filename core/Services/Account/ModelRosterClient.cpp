/*
 * Fetches the model list with one GET and turns the body into entries. fetch() sends through
 * BackendCall and hands a 2xx body to decodeAnswer(), which needs no client and can be used on
 * bytes alone. A bad status or an unreadable body is logged and then thrown, so a caller gets the
 * complete list or an exception.
 */
#include "core/Services/Account/ModelRosterClient.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

const QString ModelRosterClient::path = QStringLiteral("/v1/models/roster");

std::optional<QList<ModelRosterEntry>> ModelRosterClient::decodeAnswer(const QByteArray &json, QString *error)
{
    return JsonObjectDecoding::decode<QList<ModelRosterEntry>>(
        json, error, [](const JsonReader &in, QList<ModelRosterEntry> &models) {
            models = JsonObjectDecoding::objects<ModelRosterEntry>(in, u"models", &ModelRosterEntry::read)
                         .value_or(QList<ModelRosterEntry>());
        });
}

QCoro::Task<QList<ModelRosterEntry>> ModelRosterClient::fetch()
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = BackendToken::access;
    route.refresh = BackendRefresh::ifNeeded;
    // The request carries this client's lifetime token, since the client may be destroyed while
    // the reply is outstanding.
    route.cancellation = m_lifetime.token();
    BackendRequest request{.path = path};
    const HttpResponse response = co_await BackendCall::send(route, std::move(request));
    if (!response.isSuccess()) {
        qCInfo(Log::userSettings, "model roster non-2xx: %d", response.status);
        throw BackendError(BackendFailure{.kind = FailureKind::http, .status = response.status});
    }
    QString error;
    std::optional<QList<ModelRosterEntry>> models = decodeAnswer(response.body, &error);
    if (!models) {
        qCInfo(Log::userSettings, "model roster decode failed: %s", qPrintable(error));
        // The status here is still a 2xx one, so handlers have to look at the kind to recognise
        // this failure.
        throw BackendError(BackendFailure{.kind = FailureKind::decode, .status = response.status, .message = error});
    }
    co_return *models;
}

} // namespace quillstead
