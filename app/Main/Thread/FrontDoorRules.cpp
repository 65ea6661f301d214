/*
 * Turns plain counts and job records into what the front door shows. helpersThatRan() reduces the
 * jobs to a number of the kind Counts carries, and handledRows() and needsCount() read such counts
 * without changing them. Nothing is kept between calls except the fixed list of suggestions.
 */
#include "app/Main/Thread/FrontDoorRules.h"

namespace quillstead::FrontDoor {

namespace {

QString counted(int n, const char *one, const char *many)
{
    return QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
}

std::optional<QDateTime> internetDate(const QString &text)
{
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime read = QDateTime::fromString(text, format);
        // An internet date-time names its offset; a bare local time does not count.
        if (read.isValid() && read.timeSpec() != Qt::LocalTime)
            return read;
    }
    return std::nullopt;
}

} // namespace

QList<HandledRow> handledRows(const Counts &counts)
{
    QList<HandledRow> rows;
    // This is the one row that fills in count; the others carry their number in the lead text
    // alone. Ids are new on every call, so rows from two calls cannot be matched by id.
    if (counts.pendingDrafts > 0)
        rows.append({QUuid::createUuid(), AgentTile::inbox, QStringLiteral("tray.full.fill"),
                     counted(counts.pendingDrafts, "reply", "replies"),
                     QStringLiteral("drafted and waiting for your ok"), counts.pendingDrafts,
                     QStringLiteral("Open Catchup"), Screen::catchup});
    if (counts.pressingTasks > 0)
        rows.append({QUuid::createUuid(), AgentTile::tasks, QStringLiteral("checklist"),
                     counted(counts.pressingTasks, "task", "tasks"), QStringLiteral("tracked from your conversations"),
                     std::nullopt, QStringLiteral("See tasks"), Screen::tasks});
    if (counts.remindersToday > 0)
        rows.append({QUuid::createUuid(), AgentTile::bell, QStringLiteral("bell.fill"),
                     counted(counts.remindersToday, "reminder", "reminders"), QStringLiteral("coming up today"),
                     std::nullopt, QStringLiteral("See reminders"), Screen::reminders});
    if (counts.helpersThatRan > 0)
        rows.append({QUuid::createUuid(), AgentTile::target, QStringLiteral("sparkles"),
                     counted(counts.helpersThatRan, "helper", "helpers"), QStringLiteral("ran for you"), std::nullopt,
                     QStringLiteral("See Helpers"), Screen::helpers});
    return rows;
}

int needsCount(const Counts &counts)
{
    // Adds the reminders needing attention, not those due today: 2 drafts, 1 task and 1 such
    // reminder give 4, whatever remindersToday holds.
    return counts.pendingDrafts + counts.pressingTasks + counts.remindersNeedingAttention;
}

int helpersThatRan(const QList<HelperJob> &jobs, const QDateTime &now)
{
    int ran = 0;
    for (const HelperJob &job : jobs) {
        // An absent optional compares unequal to a string. A job without a run kind therefore
        // passes the catch-up test, while one without a result is skipped.
        if (!job.enabled || job.runKind == QStringLiteral("catchup") || job.lastRunResult != QStringLiteral("posted")
            || !job.lastRunAt)
            continue;
        const auto at = internetDate(*job.lastRunAt);
        // The limit is 24 hours in milliseconds. A run 23 hours ago gives 82,800,000 and counts,
        // one exactly 24 hours ago does not, and a future run gives a negative number and counts.
        // An unreadable time is skipped.
        if (at && at->msecsTo(now) < 86'400'000)
            ++ran;
    }
    return ran;
}

const QStringList &starterSuggestions()
{
    static const QStringList suggestions{
        QStringLiteral("What's on my plate today?"),
        QStringLiteral("Draft replies to anything in my inbox that needs one"),
        QStringLiteral("Ask Renko for the Q2 deck before Friday"),
    };
    return suggestions;
}

} // namespace quillstead::FrontDoor
