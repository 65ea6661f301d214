#pragma once

#include "core/Actions/Policy/PolicyScope.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Http/ClientFailure.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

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

// One scheduled job as the server lists it. The times stay the server's strings; nothing parses them.
struct CronJob
{
    QString id; // "job_id"
    QString name;
    QString cronExpr;
    QString timezone;
    QString prompt;
    bool enabled = false;
    QString sessionId;
    std::optional<QString> lastRunAt;
    std::optional<QString> lastStatus;
    std::optional<QString> lastRunResult;
    std::optional<QString> lastRunError;
    QString createdAt;
    bool featured = false;
    // Set for the jobs the platform made for the user (a managed default such as the daily catch-up).
    std::optional<QString> runKind;
    std::optional<QString> nextFireAt;
    bool customized = false;
    bool operator==(const CronJob &) const = default;

    // A required key missing, null or of another JSON type drops the job (nothing); an optional one
    // reads as absent, a defaulted Boolean as false.
    static std::optional<CronJob> parse(const QJsonObject &object);
};

// The user's scheduled jobs as the helpers screen last loaded them; the cron plugin reads it without
// asking for a reload. The helpers' store registers itself; until then no job is known.
class ScheduledJobsSource
{
public:
    virtual ~ScheduledJobsSource() = default;
    virtual QList<CronJob> jobs() const = 0;

    static ScheduledJobsSource *registered() { return SharedInstance<ScheduledJobsSource>::find(); }
};

// The scheduled-job endpoint of the main API ("/v1/internal/cron-job"), authorised with the user's
// identity token: a 401 refreshes once and resends, and a second one expires the session
// (notSignedIn). Every other answer is shown to the policy observer first; a 2xx answer that is no
// JSON object fails as decode("response is not a JSON object"). Main thread.
class CronJobsClient
{
public:
    // Trimmed; empty, or holding "REPLACE_" anywhere, means not configured.
    explicit CronJobsClient(const QString &baseURL);

    const QString &baseURL() const { return m_baseURL; }

    // The new job's id.
    QCoro::Task<QString> create(QString name, QString cronExpr, QString timezone, QString prompt, bool enabled,
                                PolicyContext context = {});
    // `fields` are written over {"action": "update", "job_id": jobId}, so either key can be replaced.
    QCoro::Task<void> update(QString jobId, QJsonObject fields, PolicyContext context = {});
    // The jobs that read, in the server's order; decode("missing jobs array") unless "jobs" is an
    // array of objects only.
    QCoro::Task<QList<CronJob>> list(PolicyContext context = {});
    QCoro::Task<void> runNow(QString jobId, PolicyContext context = {});
    QCoro::Task<void> deleteJob(QString jobId, PolicyContext context = {});
    // Restores a managed default job's platform settings, in `timezone`.
    QCoro::Task<void> reset(QString jobId, QString timezone, PolicyContext context = {});

    // One request; the answer's top-level object.
    QCoro::Task<QJsonObject> post(QJsonObject body, PolicyContext context = {});

    // The first 512 bytes of a refused answer as text; empty when they are not valid UTF-8.
    static QString refusalText(const QByteArray &body);

private:
    QString m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
