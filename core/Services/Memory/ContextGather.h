#pragma once

// The rules over a context-gather run (MemoryValues.h): its typed states, the fact reviews with their
// undo, what the getting-to-know-you screen and the chat's card show, the consent to read the user's
// accounts and the completion analytics that fire once per run. Pure, except where a function takes
// the defaults store or a capture function. Main thread.

#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Memory/MemoryValues.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace quillstead {

class Defaults;

enum class GatherRunStatus { queued, running, done, failed, skipped };
enum class GatherSourceStatus { pending, reading, done, failed, unavailable };
enum class GatherFactState { new_, known, confirmed, edited, removed };
// The order is the display order of the fact groups.
enum class GatherGroup { work, people, projects, goals, rhythm, writing };

// Exact, case-sensitive matches; anything else is none and stays raw in the record.
std::optional<GatherRunStatus> gatherRunStatus(const QString &raw);
std::optional<GatherSourceStatus> gatherSourceStatus(const QString &raw);
std::optional<GatherFactState> gatherFactState(const QString &raw);
std::optional<GatherGroup> gatherGroup(const QString &raw);
std::optional<GatherTrigger> gatherTrigger(const QString &raw);
const QList<GatherGroup> &allGatherGroups();
const QList<GatherTrigger> &allGatherTriggers();

namespace GatherRules {

// "queued" or "running"; an unrecognised status is not live.
bool isLive(const GatherRun &run);
// "1,234 sent emails · 1 event": the counts of the known kinds above 0, in a fixed order, digits
// grouped in the locale.
QString countLine(const GatherSource &source, const QLocale &locale = QLocale::system());
// The first letters of the first two words, upper-cased; "?" when there are none.
QString initials(const GatherPerson &person);

} // namespace GatherRules

// What the getting-to-know-you screen shows for a run.
enum class GatherAct { reading, finding, review };
GatherAct gatherAct(const std::optional<GatherRun> &run);

struct GatherReview
{
    enum class Case { confirm, edit, remove, forgetAll };
    Case kind = Case::confirm;
    QString key;  // none for forgetAll
    QString text; // edit only, as the user typed it

    static GatherReview confirm(const QString &key) { return {Case::confirm, key, {}}; }
    static GatherReview edit(const QString &key, const QString &text) { return {Case::edit, key, text}; }
    static GatherReview remove(const QString &key) { return {Case::remove, key, {}}; }
    static GatherReview forgetAll() { return {Case::forgetAll, {}, {}}; }
    bool operator==(const GatherReview &) const = default;
};

struct GatherReviewTally
{
    int confirmed = 0;
    int edited = 0;
    int removed = 0;
    bool forgotAll = false;
    bool operator==(const GatherReviewTally &) const = default;
};

namespace ContextGatherReducer {

struct Applied
{
    GatherRun run;
    bool changed = false;
};

// A review touches only the text and state of facts in `facts`, and only of a fact with a fact id
// that is not removed; a review that would change nothing returns the run as it was.
Applied apply(const GatherReview &review, const GatherRun &run);
// Undoes what a refused review changed (before → after) on `current`, except on facts that have
// moved on since.
GatherRun rollback(const GatherRun &current, const GatherRun &before, const GatherRun &after);
GatherReviewTally tally(const QList<GatherReview> &reviews);

// The longest edited text, in user-perceived characters.
inline constexpr int maxFactLength = 280;

} // namespace ContextGatherReducer

namespace ContextGatherPresentation {

struct FactGroup
{
    GatherGroup group;
    QList<GatherFact> facts;
    bool operator==(const FactGroup &) const = default;
};

struct PeopleGroup
{
    QString org;
    QList<GatherPerson> people;
    bool operator==(const PeopleGroup &) const = default;
};

// The run's sources without the unavailable ones; none without a run.
QList<GatherSource> visibleSources(const std::optional<GatherRun> &run);
// By group in display order, removed facts left out, empty groups skipped; an unknown group is work.
QList<FactGroup> grouped(const QList<GatherFact> &facts);
// Labelled by side and organisation; the user's team first, personal contacts last.
QList<PeopleGroup> peopleByOrg(const QList<GatherPerson> &people);
QString cardHeadline(const std::optional<GatherRun> &run);
QString skippedCopy(const std::optional<QString> &skipReason);

// The title and symbol of a fact group.
QString groupTitle(GatherGroup group);
QString groupSymbol(GatherGroup group);

} // namespace ContextGatherPresentation

namespace ContextGatherKeys {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString onboardingConsent;
extern const QString pendingConsent;
extern const QString reportedRuns;
// The in-process notice that asks for a new run now (the memory settings post it).
extern const QString readNowNotification;
} // namespace ContextGatherKeys

namespace ContextGatherConsent {
// On unless the user switched it off.
bool stored(const Defaults &defaults);
} // namespace ContextGatherConsent

namespace ContextGatherConsentSync {
std::optional<bool> pending(const Defaults &defaults);
// Seconds before each of the three posts of a consent choice.
inline constexpr double retryWaits[] = {0, 0.5, 2};
} // namespace ContextGatherConsentSync

namespace ContextGatherAnalytics {

using Capture = std::function<void(const QString &event, const AnalyticsProperties &properties)>;

inline constexpr int maxReportedRuns = 50;

// Analytics::shared().capture.
Capture liveCapture();
// "context_gather_completed".
void completed(const GatherRun &run, const Capture &capture);
// Done or skipped, and not reported yet.
bool shouldReportCompleted(const GatherRun &run, const QSet<QString> &reported);
// Reports a finished run once across the process and its launches: the ids reported are kept in
// report order and the oldest goes beyond 50, so the run just reported is never the one forgotten.
bool completedOnce(const GatherRun &run, Defaults &defaults, const Capture &capture);
// The trigger as reported: an unknown one is "manual".
QString reportedTrigger(const GatherRun &run);

} // namespace ContextGatherAnalytics

} // namespace quillstead
