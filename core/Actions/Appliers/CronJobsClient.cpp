#include "core/Actions/Appliers/CronJobsClient.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonDocument>

namespace quillstead {

namespace {

using Kind = CronJobsClientError::Kind;

constexpr CommonFailureKinds<Kind> kinds(Kind::decode);

const QString endpointPath = QStringLiteral("/v1/internal/cron-job");

QString describeCron(Kind kind, int status, const QString &detail)
{
    switch (kind) {
    case Kind::http:
        return QStringLiteral("HTTP %1: ").arg(status) + detail;
    case Kind::decode:
        return QStringLiteral("Decode failed: ") + detail;
    case Kind::transport:
        return detail;
    case Kind::notConfigured:
        return QStringLiteral("API base URL not configured");
    case Kind::notSignedIn:
        return QStringLiteral("Not signed in");
    }
    return detail;
}

} // namespace

CronJobsClientError::CronJobsClientError(Kind kind, FailureKind family, int status, QString description,
                                         QNetworkReply::NetworkError networkError)
    : ClientFailure(family, "CronJobsClientError: " + description.toUtf8(), status, networkError)
    , m_kind(kind)
    , m_description(std::move(description))
{
}

CronJobsClientError CronJobsClientError::http(int status, const QString &answer)
{
    return CronJobsClientError(Kind::http, FailureKind::http, status, describeCron(Kind::http, status, answer));
}

CronJobsClientError CronJobsClientError::decode(const QString &text)
{
    return CronJobsClientError(Kind::decode, FailureKind::decode, 0, describeCron(Kind::decode, 0, text));
}

CronJobsClientError::CronJobsClientError(const BackendFailure &failure)
    : CronJobsClientError(kinds.of(failure.kind), failure.kind, failure.status,
                          describeCron(kinds.of(failure.kind), failure.status,
                                                 failure.kind == FailureKind::http ? QString::fromUtf8(failure.body)
                                                                                   : failure.message),
                          failure.networkError)
{
}

CronJobsClient::CronJobsClient(const QString &baseURL)
    : m_baseURL(cleanedBaseURL(baseURL))
{
}

QCoro::Task<QString> CronJobsClient::create(QString name, QString cronExpr, QString timezone, QString prompt,
                                            bool enabled, PolicyContext context)
{
    QJsonObject action{{QStringLiteral("action"), QStringLiteral("create")},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("cron_expr"), cronExpr},
                       {QStringLiteral("timezone"), timezone},
                       {QStringLiteral("prompt"), prompt},
                       {QStringLiteral("enabled"), enabled}};
    const QByteArray body = co_await post(std::move(action), std::move(context));
    const QJsonValue jobId = QJsonDocument::fromJson(body).object().value(QStringLiteral("job_id"));
    if (!jobId.isString())
        throw CronJobsClientError::decode(QStringLiteral("missing job_id"));
    co_return jobId.toString();
}

QCoro::Task<void> CronJobsClient::update(QString jobId, QJsonObject fields, PolicyContext context)
{
    QJsonObject action = std::move(fields);
    action.insert(QStringLiteral("action"), QStringLiteral("update"));
    action.insert(QStringLiteral("job_id"), jobId);
    co_await post(std::move(action), std::move(context));
}

QCoro::Task<QByteArray> CronJobsClient::post(QJsonObject action, PolicyContext context)
{
    BackendRoute route = appliersRoute(m_baseURL, m_lifetime.token());
    route.refresh = BackendRefresh::ifNeeded;
    route.raise = &raiseAs<CronJobsClientError>;
    BackendRequest request{.method = "POST",
                           .path = endpointPath,
                           .jsonBody = QJsonDocument(action).toJson(QJsonDocument::Compact)};
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    PolicyResponseObserver::observe(response.status, response.body, context);
    if (!response.isSuccess())
        throw CronJobsClientError::http(response.status, QString::fromUtf8(response.body));
    co_return response.body;
}

} // namespace quillstead
