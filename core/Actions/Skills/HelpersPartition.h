#pragma once

// Which helpers are on call (applied when a request matches) and which run on a schedule.

#include "core/Actions/Skills/SkillsServices.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead::HelpersPartition {

// No trigger begins with "cron_job:" (case-sensitive, untrimmed).
inline bool isOnCallSkill(const QStringList &triggers)
{
    return SkillTriggers::isOnCall(triggers);
}

// Enabling the suggestion makes an on-call helper: it has no default schedule (an empty one counts
// as one) and is not the daily catch-up, which runs as its own job.
inline bool isOnCallSuggestion(const QString &id, const std::optional<QString> &defaultCron)
{
    return !defaultCron && id != QLatin1String("inbox-zero");
}

} // namespace quillstead::HelpersPartition
