#pragma once

#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/ClientFailure.h"
#include "core/Actions/Policy/PolicyScope.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

namespace quillstead {

class CronJobsClientError : public ClientFailure
{
public:
    enum class Kind { http, decode, transport, notConfigured, notSignedIn };

    static CronJobsClientError http(int status, const QString &answer);
    static CronJobsClientError decode(const QString &text);
    // A failed backend call, as this client names it.
    explicit CronJobsClientError(const BackendFailure &failure);

    Kind kind() const { return m_kind; }
    // "HTTP 500: <answer>", "Decode failed: missing job_id", the transport's message,
    // "API base URL not configured", "Not signed in".
    const QString &description() const { return m_description; }

private:
    CronJobsClientError(Kind kind, FailureKind family, int status, QString description,
                        QNetworkReply::NetworkError networkError = QNetworkReply::NoError);

    Kind m_kind;
    QString m_description;
};

// The scheduled-job endpoint of the main API ("/v1/internal/cron-job"), authorised with the user's
// identity token. Every answer is shown to the policy observer first. Main thread.
class CronJobsClient
{
public:
    // Trimmed; empty, or holding "REPLACE_" anywhere, means not configured.
    explicit CronJobsClient(const QString &baseURL);

    const QString &baseURL() const { return m_baseURL; }

    // The new job's id.
    QCoro::Task<QString> create(QString name, QString cronExpr, QString timezone, QString prompt, bool enabled,
                                PolicyContext context = {});
    // `fields` are merged into {"action": "update", "job_id": jobId}.
    QCoro::Task<void> update(QString jobId, QJsonObject fields, PolicyContext context = {});

private:
    QCoro::Task<QByteArray> post(QJsonObject action, PolicyContext context);

    QString m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
