/*
 * Turns each scheduled-job operation into one JSON POST to a single endpoint, the operation being
 * named by the body's "action" key. The public operations build that body and await post(), which
 * sends it, shows the answer to the policy observer and returns the top-level object. Only create
 * and list read that object further; the others are finished once post() returns. Failures leave
 * as CronJobsClientError, made either here from the answer or from a BackendFailure through the
 * converting constructor.
 */
#include "core/Actions/Appliers/CronJobsClient.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace quillstead {

namespace {

using Kind = CronJobsClientError::Kind;

constexpr CommonFailureKinds<Kind> kinds(Kind::decode);

const QString endpointPath = QStringLiteral("/v1/internal/cron-job");

// Only the http text uses `status`, and the last two kinds ignore `detail`.
QString describeCron(Kind kind, int status, const QString &detail)
{
    switch (kind) {
    case Kind::http:
        // The answer is appended after arg() has run, so a "%1" inside the server's text stays as
        // it is: 500 with "bad %1" gives "HTTP 500: bad %1".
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
    // The switch names every enumerator, so only a value outside the enum gets here.
    return detail;
}

} // namespace

// The base class is built first and reads `description`; only then is it moved into the member.
// Moving it any earlier would leave the base with an emptied text.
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

// Status 0, although the answer came with a 2xx: the failure lies in reading the answer, not in
// its status.
CronJobsClientError CronJobsClientError::decode(const QString &text)
{
    return CronJobsClientError(Kind::decode, FailureKind::decode, 0, describeCron(Kind::decode, 0, text));
}

// An http failure is described by the body the server sent, any other kind by the failure's own
// message.
CronJobsClientError::CronJobsClientError(const BackendFailure &failure)
    : CronJobsClientError(
        kinds.of(failure.kind), failure.kind, failure.status,
        describeCron(kinds.of(failure.kind), failure.status,
                     failure.kind == FailureKind::http ? CronJobsClient::refusalText(failure.body) : failure.message),
        failure.networkError)
{
}

CronJobsClient::CronJobsClient(const QString &baseURL)
    : m_baseURL(cleanedBaseURL(baseURL))
{
}

// The arguments are taken by value because the coroutine suspends in post(): references to a
// caller's temporaries could dangle by the time it resumes.
QCoro::Task<QString> CronJobsClient::create(QString name, QString cronExpr, QString timezone, QString prompt,
                                            bool enabled, PolicyContext context)
{
    QJsonObject action{{QStringLiteral("action"), QStringLiteral("create")},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("cron_expr"), cronExpr},
                       {QStringLiteral("timezone"), timezone},
                       {QStringLiteral("prompt"), prompt},
                       {QStringLiteral("enabled"), enabled}};
    const QJsonObject answer = co_await post(std::move(action), std::move(context));
    // An id of another JSON type, such as 42, is reported as missing too. The request has already
    // had a 2xx answer here, so this error does not tell that no job was made.
    const QJsonValue jobId = answer.value(QStringLiteral("job_id"));
    if (!jobId.isString())
        throw CronJobsClientError::decode(QStringLiteral("missing job_id"));
    co_return jobId.toString();
}

QCoro::Task<void> CronJobsClient::update(QString jobId, QJsonObject fields, PolicyContext context)
{
    QJsonObject action{{QStringLiteral("action"), QStringLiteral("update")}, {QStringLiteral("job_id"), jobId}};
    // Copying happens last because insert() replaces an existing key. Fields {"enabled": false}
    // for job "a" send {"action": "update", "job_id": "a", "enabled": false}.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        action.insert(it.key(), it.value());
    co_await post(std::move(action), std::move(context));
}

QCoro::Task<QList<CronJob>> CronJobsClient::list(PolicyContext context)
{
    QJsonObject action{{QStringLiteral("action"), QStringLiteral("list")}};
    const QJsonObject answer = co_await post(std::move(action), std::move(context));
    const QJsonValue jobs = answer.value(QStringLiteral("jobs"));
    if (!jobs.isArray())
        throw CronJobsClientError::decode(QStringLiteral("missing jobs array"));
    QList<CronJob> parsed;
    // Two grades of bad row: one that is no object fails the whole list, while an object that
    // CronJob::parse turns down is only left out. Three objects of which one lacks "prompt" give
    // two jobs.
    for (const QJsonValue &row : jobs.toArray()) {
        if (!row.isObject())
            throw CronJobsClientError::decode(QStringLiteral("missing jobs array"));
        if (std::optional<CronJob> job = CronJob::parse(row.toObject()))
            parsed.append(std::move(*job));
    }
    co_return parsed;
}

QCoro::Task<void> CronJobsClient::runNow(QString jobId, PolicyContext context)
{
    QJsonObject action{{QStringLiteral("action"), QStringLiteral("run_now")}, {QStringLiteral("job_id"), jobId}};
    // The returned object is dropped, but post() still insists on one: a 2xx answer with an empty
    // body throws decode here.
    co_await post(std::move(action), std::move(context));
}

QCoro::Task<void> CronJobsClient::deleteJob(QString jobId, PolicyContext context)
{
    QJsonObject action{{QStringLiteral("action"), QStringLiteral("delete")}, {QStringLiteral("job_id"), jobId}};
    co_await post(std::move(action), std::move(context));
}

QCoro::Task<void> CronJobsClient::reset(QString jobId, QString timezone, PolicyContext context)
{
    QJsonObject action{{QStringLiteral("action"), QStringLiteral("reset")},
                       {QStringLiteral("job_id"), jobId},
                       {QStringLiteral("timezone"), timezone}};
    co_await post(std::move(action), std::move(context));
}

QString CronJobsClient::refusalText(const QByteArray &body)
{
    // Stateless makes an incomplete sequence at the end an error instead of keeping it for a next
    // call, so a character split by the 512-byte cut also yields the empty text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily. Storing the result as a QString runs the conversion, which has to
    // happen before hasError() is asked; with `auto` the check would come too early.
    const QString text = decoder.decode(body.left(512));
    return decoder.hasError() ? QString() : text;
}

QCoro::Task<QJsonObject> CronJobsClient::post(QJsonObject action, PolicyContext context)
{
    BackendRoute route = appliersRoute(m_baseURL, m_lifetime.token());
    // Makes failures of the call itself surface as this client's error type, so callers have one
    // type to catch.
    route.raise = &raiseAs<CronJobsClientError>;
    BackendRequest request{
        .method = "POST", .path = endpointPath, .jsonBody = QJsonDocument(action).toJson(QJsonDocument::Compact)};
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    // Must stay above the success check, or refused answers would never reach the observer.
    PolicyResponseObserver::observe(response.status, response.body, context);
    if (!response.isSuccess())
        throw CronJobsClientError::http(response.status, refusalText(response.body));
    // Malformed text gives a null document, and a top-level array such as [] is no object either;
    // both fail the one test below.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        throw CronJobsClientError::decode(QStringLiteral("response is not a JSON object"));
    co_return document.object();
}

std::optional<CronJob> CronJob::parse(const QJsonObject &object)
{
    // The type is tested because toString() alone would turn a missing or null value into an empty
    // text. So "prompt": "" keeps the job, while "prompt": null drops it.
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    const auto flag = [&](const char *key) -> std::optional<bool> {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
    };
    const std::optional<QString> id = text("job_id"), name = text("name"), cronExpr = text("cron_expr"),
                                 timezone = text("timezone"), prompt = text("prompt"), sessionId = text("session_id"),
                                 createdAt = text("created_at");
    const std::optional<bool> enabled = flag("enabled");
    // `!enabled` tests whether the flag was read, not its value: a job with "enabled": false
    // passes.
    if (!id || !name || !cronExpr || !timezone || !prompt || !enabled || !sessionId || !createdAt)
        return std::nullopt;
    CronJob job;
    job.id = *id;
    job.name = *name;
    job.cronExpr = *cronExpr;
    job.timezone = *timezone;
    job.prompt = *prompt;
    job.enabled = *enabled;
    job.sessionId = *sessionId;
    job.lastRunAt = text("last_run_at");
    job.lastStatus = text("last_status");
    job.lastRunResult = text("last_run_result");
    job.lastRunError = text("last_run_error");
    job.createdAt = *createdAt;
    job.featured = flag("featured").value_or(false);
    job.runKind = text("run_kind");
    job.nextFireAt = text("next_fire_at");
    job.customized = flag("customized").value_or(false);
    return job;
}

} // namespace quillstead
