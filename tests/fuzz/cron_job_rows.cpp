// A row of the scheduled-job list, as the client reads it.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/CronJobsClient.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size).toByteArray());
    if (!document.isObject())
        return 0;
    const QJsonObject row = document.object();
    const std::optional<CronJob> job = CronJob::parse(row);
    if (!job)
        return 0;
    for (const char *key : {"job_id", "name", "cron_expr", "timezone", "prompt", "session_id", "created_at"}) {
        if (!row.value(QLatin1String(key)).isString())
            fuzz::fail("a job was kept without its text", QString::fromLatin1(key));
    }
    if (!row.value(QStringLiteral("enabled")).isBool())
        fuzz::fail("a job was kept without its enabled flag");
    if (job->id != row.value(QStringLiteral("job_id")).toString())
        fuzz::fail("the id changed on reading", job->id);
    if (job->runKind && !row.value(QStringLiteral("run_kind")).isString())
        fuzz::fail("a run kind from a value that is no text");
    if (job->featured && row.value(QStringLiteral("featured")) != QJsonValue(true))
        fuzz::fail("featured without a true flag");
    return 0;
}
