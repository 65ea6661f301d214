#include "tools/devbackend/CronRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct CronState
{
    std::mutex mutex;
    int created = 0;
    int runs = 0;
    std::map<std::string, std::vector<QJsonObject>> jobs; // per user, in creation order
};

PerBackend<CronState> g_cron;

const QString kJobId = QStringLiteral("job_id");

QJsonObject managedDefault(const QString &timezone)
{
    return {{kJobId, QStringLiteral("default-catchup")},
            {QStringLiteral("name"), QStringLiteral("Daily Catchup")},
            {QStringLiteral("cron_expr"), QStringLiteral("0 8 * * *")},
            {QStringLiteral("timezone"), timezone},
            {QStringLiteral("prompt"), QStringLiteral("Catch me up on what I missed.")},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("session_id"), QStringLiteral("cron-session-default-catchup")},
            {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")},
            {QStringLiteral("featured"), true},
            {QStringLiteral("run_kind"), QStringLiteral("catchup")},
            {QStringLiteral("customized"), false}};
}

std::vector<QJsonObject> &tableOf(CronState &state, const std::string &user)
{
    auto [it, added] = state.jobs.try_emplace(user);
    if (added)
        it->second.push_back(managedDefault(QStringLiteral("America/Los_Angeles")));
    return it->second;
}

} // namespace

void answerCronJob(DevBackend &backend, const std::string &user, const QJsonObject &body, httplib::Response &response)
{
    const std::shared_ptr<CronState> state = g_cron.of(backend);
    if (!state) {
        replyError(response, 500, QStringLiteral("cron routes not registered"));
        return;
    }
    std::lock_guard lock(state->mutex);
    std::vector<QJsonObject> &jobs = tableOf(*state, user);
    const QString action = body.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("list")) {
        QJsonArray rows;
        for (const QJsonObject &job : jobs)
            rows.append(job);
        DevBackend::replyJson(response, 200, {{QStringLiteral("jobs"), rows}});
        return;
    }
    if (action == QLatin1String("create")) {
        const int n = ++state->created;
        const QString id = QStringLiteral("job-%1").arg(n);
        QJsonObject job{{kJobId, id},
                        {QStringLiteral("session_id"), QStringLiteral("cron-session-%1").arg(n)},
                        {QStringLiteral("created_at"), QStringLiteral("2026-01-15T09:00:00Z")},
                        {QStringLiteral("featured"), false},
                        {QStringLiteral("customized"), false}};
        for (const char *key : {"name", "cron_expr", "timezone", "prompt", "enabled"})
            job.insert(QLatin1String(key), body.value(QLatin1String(key)));
        // A reminder job is listed as one, its next run a UTC minute as the backend writes it.
        if (body.value(QStringLiteral("prompt")).toString().startsWith(QLatin1String("Remind the user:"))) {
            const QStringList fields
                = body.value(QStringLiteral("cron_expr")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const int minute = fields.value(0).toInt();
            const int hour = fields.value(1).toInt();
            job.insert(QStringLiteral("run_kind"), QStringLiteral("reminder"));
            job.insert(QStringLiteral("next_fire_at"),
                       QStringLiteral("2026-01-16T%1:%2")
                           .arg(hour, 2, 10, QLatin1Char('0'))
                           .arg(minute, 2, 10, QLatin1Char('0')));
        }
        jobs.push_back(job);
        DevBackend::replyJson(response, 200, {{kJobId, id}});
        return;
    }
    const QString id = body.value(kJobId).toString();
    const auto job
        = std::find_if(jobs.begin(), jobs.end(), [&](const QJsonObject &j) { return j.value(kJobId) == id; });
    if (action != QLatin1String("update") && action != QLatin1String("run_now") && action != QLatin1String("delete")
        && action != QLatin1String("reset")) {
        replyError(response, 400, QStringLiteral("unknown action"));
        return;
    }
    if (job == jobs.end()) {
        replyError(response, 404, QStringLiteral("job not found"));
        return;
    }
    if (action == QLatin1String("update")) {
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() != QLatin1String("action") && it.key() != kJobId)
                job->insert(it.key(), it.value());
        }
        if (job->contains(QStringLiteral("run_kind")))
            job->insert(QStringLiteral("customized"), true);
    } else if (action == QLatin1String("run_now")) {
        job->insert(QStringLiteral("last_run_at"),
                    QStringLiteral("2026-01-15T09:00:%1Z").arg(++state->runs % 60, 2, 10, QLatin1Char('0')));
        job->insert(QStringLiteral("last_status"), QStringLiteral("ok"));
    } else if (action == QLatin1String("delete")) {
        jobs.erase(job);
    } else if (!job->contains(QStringLiteral("run_kind"))) {
        replyError(response, 400, QStringLiteral("not a managed default"));
        return;
    } else {
        *job = managedDefault(body.value(QStringLiteral("timezone")).toString());
    }
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

void registerCronRoutes(DevBackend &backend)
{
    // The route itself is registered with the integration routes, which play scripted answers first.
    g_cron.create(backend);
}

} // namespace quillstead::devbackend
