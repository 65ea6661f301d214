#pragma once

// What the catch-up asks of neighbours that register themselves later (the Outlook plugin, the
// contact memory, the scheduled jobs, the skills store). Each is an interface found through
// SharedInstance; with none registered the catch-up does what its none-line says.

#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

// None: an Outlook reply fails with outlookUnavailable.
class CatchupOutlookReplies
{
public:
    struct Outcome
    {
        bool success = false;
        // The execution's result line; the failure text when it failed.
        QString line;
    };
    static inline const QString outlookUnavailable
        = QStringLiteral("Outlook replies aren't available on this computer yet");

    virtual ~CatchupOutlookReplies() = default;
    virtual QCoro::Task<Outcome> sendCatchupReply(QString to, QString subject, QString body,
                                                  std::optional<QString> replyToMessageId,
                                                  std::optional<QString> account)
        = 0;
};

// None: the name the Messages reader gave.
class CatchupContactNames
{
public:
    virtual ~CatchupContactNames() = default;
    // The stored display name of a Messages handle.
    virtual std::optional<QString> displayName(const QString &handle) const = 0;
};

struct ScheduledJobSummary
{
    QString id;
    // "catchup" for the daily catch-up job.
    QString runKind;
    std::optional<QString> lastRunAt;
    std::optional<QString> lastRunResult;
    // The server's "yyyy-MM-ddTHH:mm" in UTC.
    std::optional<QString> nextFireAt;
    // The job's five-field schedule, as the backend keeps it.
    QString schedule;
    // Why the last run failed, in the server's words; none when it gave none.
    std::optional<QString> lastRunError;
    // The zone the schedule is read in (an IANA id); empty when the backend gave none.
    QString timezone;
    bool operator==(const ScheduledJobSummary &) const = default;
};

// None: no jobs; refresh and Run now do nothing.
class ScheduledJobs
{
public:
    virtual ~ScheduledJobs() = default;
    virtual QList<ScheduledJobSummary> jobs() const = 0;
    virtual QCoro::Task<void> refresh() = 0;
    // True when the run was accepted.
    virtual QCoro::Task<bool> runNow(QString jobId) = 0;
};

// None: nothing to refresh.
class SkillsRefresh
{
public:
    virtual ~SkillsRefresh() = default;
    virtual QCoro::Task<void> refresh() = 0;
};

} // namespace quillstead
