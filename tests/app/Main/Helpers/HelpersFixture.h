#pragma once

// What the helpers screen's tests share: the stand-in backend's scheduled jobs and skills for a
// signed-in user, the two stores over them and a manual clock.

#include "app/Services/Scheduled/ScheduledStore.h"
#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tools/devbackend/SkillsRoutes.h"

#include <QJsonArray>

namespace quillstead::test {

class HelpersFixture : public AppliersFixture
{
protected:
    ~HelpersFixture() override { settleDetachedTasks(); }

    // A job the stand-in creates; its id.
    QString createJob(const QString &name, const QString &cron = QStringLiteral("0 9 * * 1-5"), bool enabled = true,
                      const QString &prompt = QStringLiteral("Do the thing"))
    {
        return waitForTask(client.create(name, cron, QStringLiteral("Europe/Berlin"), prompt, enabled));
    }
    void seedSkill(const char *id, const char *name, QJsonArray triggers = {}, const char *description = "d")
    {
        devbackend::seedSkillRecord(
            backend, "id-1",
            QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                        {QStringLiteral("name"), QLatin1String(name)},
                        {QStringLiteral("description"), QLatin1String(description)},
                        {QStringLiteral("instructions"), QStringLiteral("i")},
                        {QStringLiteral("triggers"), triggers},
                        {QStringLiteral("created_at"), QStringLiteral("2026-05-04T09:00:00.000Z")},
                        {QStringLiteral("updated_at"), QStringLiteral("2026-05-04T09:00:00.000Z")}});
    }
    void loadStores()
    {
        waitForTask(scheduled.refresh());
        waitForTask(skills.refresh());
    }
    // The actions of the scheduled-job requests, in order.
    QStringList cronActions() const
    {
        QStringList sent;
        for (const auto &request : seen("/v1/internal/cron-job"))
            sent.append(jsonOf(request.body).value(QStringLiteral("action")).toString());
        return sent;
    }

    CronJobsClient client{base()};
    ScheduledStore scheduled{client};
    SkillsBackendClient skillsClient{base()};
    SavedSkillsStore skills{{.client = &skillsClient, .scheduled = &scheduled, .clock = &clock}};
};

} // namespace quillstead::test
