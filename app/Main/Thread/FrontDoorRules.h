#pragma once

// What the assistant thread's front door feeds its brief: the rows of what was handled, how many
// items need the user, which helpers ran, and the starter suggestions.

#include "ui/DesignTokens.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quillstead {

namespace FrontDoor {

// The screen a handled row opens.
enum class Screen { catchup, tasks, reminders, helpers };

struct HandledRow
{
    QUuid id;
    AgentTile tile = AgentTile::inbox;
    QString systemImage;
    QString lead;
    QString rest;
    std::optional<int> count;
    QString go;
    Screen opens = Screen::catchup;
};

struct Counts
{
    int pendingDrafts = 0;
    int pressingTasks = 0;
    int remindersToday = 0;
    int remindersNeedingAttention = 0;
    int helpersThatRan = 0;
};

// The scheduled-job fields the count of helpers reads.
struct HelperJob
{
    bool enabled = false;
    std::optional<QString> runKind;
    std::optional<QString> lastRunResult;
    std::optional<QString> lastRunAt; // ISO 8601, with or without fractional seconds
};

// Replies, tasks, reminders and helpers, in that order, each only when its number is positive.
QList<HandledRow> handledRows(const Counts &counts);
int needsCount(const Counts &counts);
// Enabled, not a catch-up run, posted, and run less than a day ago (or in the future).
int helpersThatRan(const QList<HelperJob> &jobs, const QDateTime &now);
const QStringList &starterSuggestions();

} // namespace FrontDoor

} // namespace quillstead
