/*
 * Interprets the raw texts of a gather run and derives from them what is shown, what a review
 * changes and what analytics report. Status, state, group and trigger stay in the records as raw
 * text; they are turned into enums at each use, an unknown text yields none, and the code that
 * asks picks its own fallback. The reducer leaves its inputs untouched: apply() returns a changed
 * copy, and rollback() takes the runs before and after such a change to undo it in a newer run.
 * Consent and the ids of reported runs are kept in Defaults.
 */
#include "core/Services/Memory/ContextGather.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Config/Defaults.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>

namespace quillstead {
namespace ContextGatherKeys {

// Stored entries are found only by these exact texts. Under another name stored() would find no
// entry and answer true, and completedOnce() would report old runs again.
const QString onboardingConsent = QStringLiteral("quillstead.contextGather.onboardingConsent");
const QString pendingConsent = QStringLiteral("quillstead.contextGather.pendingConsent");
const QString reportedRuns = QStringLiteral("quillstead.contextGather.reportedRuns");
const QString readNowNotification = QStringLiteral("quillstead.contextGather.readNow");

} // namespace ContextGatherKeys
} // namespace quillstead

namespace quillstead {

namespace {

// Compares exactly, case included, so "Done" is unknown. N has to equal the number of rows: a
// larger array would be filled up with null texts, and a null text equals an empty raw value.
template <typename E, size_t N>
std::optional<E> matchRaw(const QString &raw, const std::array<std::pair<E, const char *>, N> &table)
{
    for (const auto &[value, text] : table) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

constexpr std::array<std::pair<GatherRunStatus, const char *>, 5> runStatuses{{
    {GatherRunStatus::queued, "queued"},
    {GatherRunStatus::running, "running"},
    {GatherRunStatus::done, "done"},
    {GatherRunStatus::failed, "failed"},
    {GatherRunStatus::skipped, "skipped"},
}};
constexpr std::array<std::pair<GatherSourceStatus, const char *>, 5> sourceStatuses{{
    {GatherSourceStatus::pending, "pending"},
    {GatherSourceStatus::reading, "reading"},
    {GatherSourceStatus::done, "done"},
    {GatherSourceStatus::failed, "failed"},
    {GatherSourceStatus::unavailable, "unavailable"},
}};
constexpr std::array<std::pair<GatherFactState, const char *>, 5> factStates{{
    {GatherFactState::new_, "new"},
    {GatherFactState::known, "known"},
    {GatherFactState::confirmed, "confirmed"},
    {GatherFactState::edited, "edited"},
    {GatherFactState::removed, "removed"},
}};
constexpr std::array<std::pair<GatherGroup, const char *>, 6> groups{{
    {GatherGroup::work, "work"},
    {GatherGroup::people, "people"},
    {GatherGroup::projects, "projects"},
    {GatherGroup::goals, "goals"},
    {GatherGroup::rhythm, "rhythm"},
    {GatherGroup::writing, "writing"},
}};
constexpr std::array<std::pair<GatherTrigger, const char *>, 3> triggers{{
    {GatherTrigger::signup, "signup"},
    {GatherTrigger::integration_connect, "integration_connect"},
    {GatherTrigger::manual, "manual"},
}};

// The spellings apply() writes into stateRaw. They have to equal the texts in factStates, or a
// fact removed here would no longer read as removed in isRemoved().
const QString confirmedState = QStringLiteral("confirmed");
const QString editedState = QStringLiteral("edited");
const QString removedState = QStringLiteral("removed");

bool isRemoved(const GatherFact &fact)
{
    return gatherFactState(fact.stateRaw) == GatherFactState::removed;
}

bool hasStatus(const GatherRun &run, GatherRunStatus status)
{
    return gatherRunStatus(run.statusRaw) == status;
}

// The first fact of each key.
QHash<QString, GatherFact> firstByKey(const QList<GatherFact> &facts)
{
    QHash<QString, GatherFact> index;
    for (const GatherFact &fact : facts) {
        // insert() would replace an earlier entry; the test keeps the first fact, which is also
        // the one apply() changes when a key occurs twice.
        if (!index.contains(fact.key))
            index.insert(fact.key, fact);
    }
    return index;
}

} // namespace

std::optional<GatherRunStatus> gatherRunStatus(const QString &raw)
{
    return matchRaw(raw, runStatuses);
}

std::optional<GatherSourceStatus> gatherSourceStatus(const QString &raw)
{
    return matchRaw(raw, sourceStatuses);
}

std::optional<GatherFactState> gatherFactState(const QString &raw)
{
    return matchRaw(raw, factStates);
}

std::optional<GatherGroup> gatherGroup(const QString &raw)
{
    return matchRaw(raw, groups);
}

std::optional<GatherTrigger> gatherTrigger(const QString &raw)
{
    return matchRaw(raw, triggers);
}

// grouped() walks this list, so its order is the order of the groups there, and a group left out
// here would lose its facts from that result.
const QList<GatherGroup> &allGatherGroups()
{
    static const QList<GatherGroup> all{GatherGroup::work,  GatherGroup::people, GatherGroup::projects,
                                        GatherGroup::goals, GatherGroup::rhythm, GatherGroup::writing};
    return all;
}

const QList<GatherTrigger> &allGatherTriggers()
{
    static const QList<GatherTrigger> all{GatherTrigger::signup, GatherTrigger::integration_connect,
                                          GatherTrigger::manual};
    return all;
}

// An unknown status counts as not live, so gatherAct() takes such a run to review.
bool GatherRules::isLive(const GatherRun &run)
{
    const std::optional<GatherRunStatus> status = gatherRunStatus(run.statusRaw);
    return status == GatherRunStatus::queued || status == GatherRunStatus::running;
}

// The order comes from the table, not from source.counts; a kind the table lacks is ignored, as is
// a count of zero or less. In an English locale, sent 1 and events 1200 give "1 sent email · 1,200
// events".
QString GatherRules::countLine(const GatherSource &source, const QLocale &locale)
{
    struct Kind
    {
        const char *key, *singular, *plural;
    };
    static constexpr Kind kinds[] = {
        {"sent", "sent email", "sent emails"}, {"received", "inbox email", "inbox emails"},
        {"events", "event", "events"},         {"channels", "channel", "channels"},
        {"messages", "message", "messages"},   {"issues", "issue", "issues"},
        {"projects", "project", "projects"},   {"apps", "app", "apps"},
    };
    QStringList parts;
    for (const Kind &kind : kinds) {
        const qint64 count = source.counts.value(QLatin1String(kind.key), 0);
        if (count <= 0)
            continue;
        parts << locale.toString(count) + u' ' + QLatin1String(count == 1 ? kind.singular : kind.plural);
    }
    return parts.join(QStringLiteral(" · "));
}

// Takes the first grapheme of up to two words, so "one two three" gives "OT". A name that is empty
// or only spaces gives "?".
QString GatherRules::initials(const GatherPerson &person)
{
    const QStringList words = person.name.split(u' ', Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        letters += Graphemes(words[i]).left(1);
    letters = letters.toUpper();
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

// Without a run the act is reading. A live run stays there only while its phase is "reading" and
// discovered is empty; a first discovery moves it to finding even if the phase has not changed.
GatherAct gatherAct(const std::optional<GatherRun> &run)
{
    if (!run)
        return GatherAct::reading;
    if (!GatherRules::isLive(*run))
        return GatherAct::review;
    if (run->phase != QLatin1String("reading") || !run->discovered.isEmpty())
        return GatherAct::finding;
    return GatherAct::reading;
}

// Returns the run after the review and whether anything changed; with false it is the input as it
// was. A review of one fact needs a fact with that key that has a factId and is not removed, so
// neither confirm nor edit can bring a removed fact back.
ContextGatherReducer::Applied ContextGatherReducer::apply(const GatherReview &review, const GatherRun &run)
{
    if (review.kind == GatherReview::Case::forgetAll) {
        GatherRun next = run;
        bool changed = false;
        for (GatherFact &fact : next.facts) {
            const std::optional<GatherFactState> state = gatherFactState(fact.stateRaw);
            // Known facts and those whose state is not recognised are left alone.
            const bool forgettable = state == GatherFactState::new_ || state == GatherFactState::confirmed
                || state == GatherFactState::edited;
            if (fact.factId && forgettable) {
                fact.stateRaw = removedState;
                changed = true;
            }
        }
        return changed ? Applied{next, true} : Applied{run, false};
    }

    const auto found = std::find_if(run.facts.cbegin(), run.facts.cend(),
                                    [&](const GatherFact &fact) { return fact.key == review.key; });
    if (found == run.facts.cend() || !found->factId || isRemoved(*found))
        return {run, false};
    GatherFact fact = *found;
    const std::optional<GatherFactState> state = gatherFactState(fact.stateRaw);
    switch (review.kind) {
    case GatherReview::Case::confirm:
        // Confirming an edited fact would overwrite its edited state, so it is turned down like a
        // second confirm.
        if (state == GatherFactState::confirmed || state == GatherFactState::edited)
            return {run, false};
        fact.stateRaw = confirmedState;
        break;
    case GatherReview::Case::edit: {
        // Length is counted in graphemes after trimming, so a symbol made of several code points
        // counts once. The same text again is no edit and leaves even a new fact in its state.
        const QString text = review.text.trimmed();
        if (text.isEmpty() || Graphemes::count(text) > maxFactLength || text == fact.text)
            return {run, false};
        fact.text = text;
        fact.stateRaw = editedState;
        break;
    }
    case GatherReview::Case::remove:
        fact.stateRaw = removedState;
        break;
    case GatherReview::Case::forgetAll:
        break;
    }
    GatherRun next = run;
    // found points into run.facts, so its position is carried over to the copy as an index.
    next.facts[found - run.facts.cbegin()] = fact;
    return {next, true};
}

// Undoes one change in current, which may have moved on since. Only facts that differ between
// before and after are considered, and each goes back only if it still has the state and text that
// after gave it. If after made a fact confirmed and current has it edited, the later edit stays;
// if it is still confirmed with the same text, the whole earlier fact is put back.
GatherRun ContextGatherReducer::rollback(const GatherRun &current, const GatherRun &before, const GatherRun &after)
{
    const QHash<QString, GatherFact> beforeByKey = firstByKey(before.facts);
    const QHash<QString, GatherFact> afterByKey = firstByKey(after.facts);
    GatherRun result = current;
    for (GatherFact &fact : result.facts) {
        const auto was = beforeByKey.constFind(fact.key);
        const auto became = afterByKey.constFind(fact.key);
        if (was == beforeByKey.cend() || became == afterByKey.cend() || *was == *became)
            continue;
        if (fact.stateRaw == became->stateRaw && fact.text == became->text)
            fact = *was;
    }
    return result;
}

// Counts reviews, not facts: confirming and then editing one fact adds to both counts.
GatherReviewTally ContextGatherReducer::tally(const QList<GatherReview> &reviews)
{
    GatherReviewTally tally;
    for (const GatherReview &review : reviews) {
        switch (review.kind) {
        case GatherReview::Case::confirm:
            ++tally.confirmed;
            break;
        case GatherReview::Case::edit:
            ++tally.edited;
            break;
        case GatherReview::Case::remove:
            ++tally.removed;
            break;
        case GatherReview::Case::forgetAll:
            tally.forgotAll = true;
            break;
        }
    }
    return tally;
}

QList<GatherSource> ContextGatherPresentation::visibleSources(const std::optional<GatherRun> &run)
{
    QList<GatherSource> visible;
    if (!run)
        return visible;
    for (const GatherSource &source : run->sources) {
        // A source with an unknown status stays visible.
        if (gatherSourceStatus(source.statusRaw) != GatherSourceStatus::unavailable)
            visible << source;
    }
    return visible;
}

QList<ContextGatherPresentation::FactGroup> ContextGatherPresentation::grouped(const QList<GatherFact> &facts)
{
    QList<FactGroup> result;
    for (GatherGroup group : allGatherGroups()) {
        FactGroup entry{group, {}};
        for (const GatherFact &fact : facts) {
            // An unknown group text falls under work, so its facts are not lost. Within a group
            // the facts keep their input order.
            if (gatherGroup(fact.groupRaw).value_or(GatherGroup::work) == group && !isRemoved(fact))
                entry.facts << fact;
        }
        if (!entry.facts.isEmpty())
            result << entry;
    }
    return result;
}

QList<ContextGatherPresentation::PeopleGroup> ContextGatherPresentation::peopleByOrg(const QList<GatherPerson> &people)
{
    static const QString yourTeam = QStringLiteral("Your team");
    static const QString personal = QStringLiteral("Personal");
    QList<PeopleGroup> labelled;
    for (const GatherPerson &person : people) {
        if (person.name.isEmpty())
            continue;
        // An internal person with the org "North" gets "North (your team)", an external one
        // "North", and a person with neither side "Personal", whatever the org.
        QString label = personal;
        if (person.sideRaw == QLatin1String("internal"))
            label = person.org ? *person.org + QStringLiteral(" (your team)") : yourTeam;
        else if (person.sideRaw == QLatin1String("external"))
            label = person.org ? *person.org : QStringLiteral("Other companies");
        auto found = std::find_if(labelled.begin(), labelled.end(),
                                  [&](const PeopleGroup &group) { return group.org == label; });
        if (found == labelled.end())
            labelled << PeopleGroup{label, {person}};
        else
            found->people << person;
    }
    // Teams come first with 0, other companies next with 1, "Personal" last with 2. The rank is
    // read from the label, so a changed "(your team)" ending has to change here as well.
    const auto rank = [](const QString &label) {
        if (label == yourTeam || label.endsWith(QLatin1String("(your team)")))
            return 0;
        return label == personal ? 2 : 1;
    };
    std::stable_sort(labelled.begin(), labelled.end(), [&](const PeopleGroup &a, const PeopleGroup &b) {
        const int ra = rank(a.org);
        const int rb = rank(b.org);
        if (ra != rb)
            return ra < rb;
        // Case counts within a rank: "Zeta" comes before "alpha".
        return a.org.compare(b.org, Qt::CaseSensitive) < 0;
    });
    return labelled;
}

QString ContextGatherPresentation::cardHeadline(const std::optional<GatherRun> &run)
{
    QStringList done;
    if (run) {
        for (const GatherSource &source : run->sources) {
            if (gatherSourceStatus(source.statusRaw) == GatherSourceStatus::done)
                done << source.label;
        }
    }
    // Two finished sources read as "Calendar and Mail"; without a run or a finished source the
    // line speaks of a "new connection".
    const QString read = done.isEmpty() ? QStringLiteral("new connection") : done.join(QStringLiteral(" and "));
    return QStringLiteral("I just read your ") + read + QStringLiteral(" — here's what I learned");
}

QString ContextGatherPresentation::skippedCopy(const std::optional<QString> &skipReason)
{
    if (skipReason == QStringLiteral("opted_out"))
        return QStringLiteral(
            "You've turned off reading your accounts. Turn it on any time in Settings → What Ondi knows.");
    if (skipReason == QStringLiteral("nothing_connected"))
        return QStringLiteral("Connect Google, Microsoft, Slack or Linear and I'll get to know your work.");
    // Also the answer for an absent or unknown reason.
    return QStringLiteral("Nothing to read right now.");
}

QString ContextGatherPresentation::groupTitle(GatherGroup group)
{
    switch (group) {
    case GatherGroup::work:
        return QStringLiteral("Your work");
    case GatherGroup::people:
        return QStringLiteral("Your people");
    case GatherGroup::projects:
        return QStringLiteral("What you're working on");
    case GatherGroup::goals:
        return QStringLiteral("Your goals");
    case GatherGroup::rhythm:
        return QStringLiteral("Your rhythm");
    case GatherGroup::writing:
        return QStringLiteral("How you write");
    }
    return {};
}

QString ContextGatherPresentation::groupSymbol(GatherGroup group)
{
    switch (group) {
    case GatherGroup::work:
        return QStringLiteral("briefcase");
    case GatherGroup::people:
        return QStringLiteral("person.2");
    case GatherGroup::projects:
        return QStringLiteral("hammer");
    case GatherGroup::goals:
        return QStringLiteral("flag");
    case GatherGroup::rhythm:
        return QStringLiteral("calendar");
    case GatherGroup::writing:
        return QStringLiteral("pencil.line");
    }
    return {};
}

bool ContextGatherConsent::stored(const Defaults &defaults)
{
    // No entry counts as consent, while an entry for which boolean() gives no value counts as
    // refusal.
    if (!defaults.contains(ContextGatherKeys::onboardingConsent))
        return true;
    return defaults.boolean(ContextGatherKeys::onboardingConsent).value_or(false);
}

// None means there is no entry, which differs from an entry of false, so a caller has to test for
// presence before using the value.
std::optional<bool> ContextGatherConsentSync::pending(const Defaults &defaults)
{
    if (!defaults.contains(ContextGatherKeys::pendingConsent))
        return std::nullopt;
    return defaults.boolean(ContextGatherKeys::pendingConsent).value_or(false);
}

ContextGatherAnalytics::Capture ContextGatherAnalytics::liveCapture()
{
    // Analytics::shared() is looked up at each event, not when the function is made.
    return [](const QString &event, const AnalyticsProperties &properties) {
        Analytics::shared().capture(event, properties);
    };
}

// An unknown trigger is reported as "manual", so the reported values stay within the trigger
// table.
QString ContextGatherAnalytics::reportedTrigger(const GatherRun &run)
{
    return gatherTrigger(run.triggerRaw) ? run.triggerRaw : QStringLiteral("manual");
}

void ContextGatherAnalytics::completed(const GatherRun &run, const Capture &capture)
{
    // With two sources done and one failed this reaches 2; likewise ten facts of which one was
    // removed count as 9.
    qint64 sources = 0;
    for (const GatherSource &source : run.sources)
        sources += gatherSourceStatus(source.statusRaw) == GatherSourceStatus::done ? 1 : 0;
    qint64 facts = 0;
    for (const GatherFact &fact : run.facts)
        facts += isRemoved(fact) ? 0 : 1;
    capture(QStringLiteral("context_gather_completed"),
            AnalyticsProperties{{QStringLiteral("trigger"), reportedTrigger(run)},
                                {QStringLiteral("skipped"), hasStatus(run, GatherRunStatus::skipped)},
                                {QStringLiteral("source_count"), sources},
                                {QStringLiteral("fact_count"), facts},
                                {QStringLiteral("duration_s"), run.durationS.value_or(0)}});
}

// A failed run is not reported as completed, but a skipped one is, and completed() marks it as
// such.
bool ContextGatherAnalytics::shouldReportCompleted(const GatherRun &run, const QSet<QString> &reported)
{
    const bool finished = hasStatus(run, GatherRunStatus::done) || hasStatus(run, GatherRunStatus::skipped);
    return finished && !reported.contains(run.runId);
}

// Captures first and stores the run's id after, at the end of the list, so the oldest ids are at
// the front. Past maxReportedRuns those are dropped: with a limit of 3, the ids a, b, c, d become
// b, c, d. A run whose id was dropped would be reported again if it were passed in once more.
bool ContextGatherAnalytics::completedOnce(const GatherRun &run, Defaults &defaults, const Capture &capture)
{
    QStringList reported = defaults.stringList(ContextGatherKeys::reportedRuns).value_or(QStringList());
    if (!shouldReportCompleted(run, QSet<QString>(reported.cbegin(), reported.cend())))
        return false;
    completed(run, capture);
    reported << run.runId;
    if (reported.size() > maxReportedRuns)
        reported = reported.mid(reported.size() - maxReportedRuns);
    defaults.set(ContextGatherKeys::reportedRuns, reported);
    return true;
}

} // namespace quillstead
