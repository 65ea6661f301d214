#include "core/Services/Tasks/ExternalTasksClient.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <vector>

namespace quillstead {

namespace {

struct Reply
{
    int status = 0;
    QByteArray body;
};

// No reply when not configured, signed out, refused after the one refresh, or not answered.
QCoro::Task<std::optional<Reply>> sendOnce(BackendRoute route, BackendRequest request)
{
    try {
        const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
        co_return Reply{response.status, response.body};
    } catch (const ClientFailure &) {
        co_return std::nullopt;
    }
}

QCoro::Task<ProviderTasksLoad> fetchOne(BackendRoute route, QString provider)
{
    BackendRequest request{.method = "GET",
                           .path = BackendPath(QStringLiteral("/integrations/")).segment(provider).literal(
                               QStringLiteral("/assigned-tasks"))};
    const std::optional<Reply> reply = co_await sendOnce(std::move(route), std::move(request));
    if (!reply)
        co_return ProviderTasksLoad::failed(false);
    co_return ProviderTasksLoad::from(reply->status, reply->body);
}

} // namespace

ExternalTasksClient::ExternalTasksClient(std::optional<QString> baseURL)
{
    QString base = baseURL ? *baseURL : AppConfig::shared().raw(AppConfig::IntegrationsApiBaseUrl).value_or(QString());
    if (AppConfig::isPlaceholder(base))
        base.clear();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    m_baseURL = base;
}

bool ExternalTasksClient::isValidProviderId(const QString &id)
{
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{0,31}")));
    return rule.match(id).hasMatch();
}

bool ExternalTasksClient::canCall() const
{
    return BackendCall::endpoint(m_baseURL, QStringLiteral("/integrations")).has_value();
}

namespace {

BackendRoute tasksRoute(const QString &base, const CancellationToken &lifetime)
{
    BackendRoute route;
    route.baseURL = base;
    route.token = BackendToken::access;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = false;
    route.cancellation = lifetime;
    return route;
}

} // namespace

QCoro::Task<std::optional<ExternalTasksLoad>> ExternalTasksClient::fetchAssigned(QStringList providers)
{
    if (!canCall())
        co_return std::nullopt;
    const BackendRoute route = tasksRoute(m_baseURL, m_lifetime.token());
    const std::optional<QString> token = co_await BackendCall::token(route);
    if (!token)
        co_return std::nullopt;

    QStringList kept;
    for (const QString &provider : providers) {
        if (isValidProviderId(provider))
            kept.append(provider);
    }
    // Every request starts before the first is awaited; awaiting them in order keeps the positions.
    std::vector<QCoro::Task<ProviderTasksLoad>> pending;
    pending.reserve(kept.size());
    for (const QString &provider : kept)
        pending.push_back(fetchOne(route, provider));
    ExternalTasksLoad load;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        ProviderTasksLoad result = co_await std::move(pending[size_t(i)]);
        load.entries.append({kept[i], std::move(result)});
    }
    co_return load;
}

QCoro::Task<ExternalTaskCompleteOutcome> ExternalTasksClient::complete(ExternalTask task)
{
    if (!isValidProviderId(task.provider))
        co_return ExternalTaskCompleteOutcome::failed;
    QJsonObject body{{QStringLiteral("id"), task.taskId}};
    if (!task.account.isEmpty())
        body.insert(QStringLiteral("account"), task.account);
    BackendRequest request{.method = "POST",
                           .path = BackendPath(QStringLiteral("/integrations/")).segment(task.provider).literal(
                               QStringLiteral("/complete-task")),
                           .jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact)};
    const std::optional<Reply> reply = co_await sendOnce(tasksRoute(m_baseURL, m_lifetime.token()), std::move(request));
    if (!reply)
        co_return ExternalTaskCompleteOutcome::failed;
    co_return ExternalTaskCompletion::from(reply->status, reply->body);
}

} // namespace quillstead
