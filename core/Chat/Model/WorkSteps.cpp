/*
 * Follows the tool calls of one turn and condenses them into a short summary with its display
 * text. Events are reduced to an id with a label and source, or with an error flag, and merged
 * into m_steps by id, so a call and its result may arrive in either order. finish fixes the end
 * time and settles the steps still running. summary reads the list without changing it, before or
 * after finish, and WorkSummaryFormat turns the sources, step count and duration into words.
 */
#include "core/Chat/Model/WorkSteps.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/TrimmedText.h"

#include <cmath>

namespace quillstead {

namespace {

QString eventId(const QJsonObject &event)
{
    // A missing or non-text id becomes the empty string, which both apply methods ignore, so such
    // an event leaves no trace in the list.
    const QJsonValue id = event.value(u"tool_use_id");
    return id.isString() ? id.toString() : QString();
}

std::optional<QString> eventText(const QJsonObject &event, QStringView key)
{
    const QJsonValue v = event.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------

WorkStep WorkStep::decode(const JsonReader &in)
{
    WorkStep step;
    step.id = in.required<QString>(u"id");
    step.label = in.optional<QString>(u"label");
    step.source = in.optional<QString>(u"source");
    step.state = in.required<WorkStepState>(u"state");
    return step;
}

void WorkStep::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.putIfPresent(u"label", label);
    out.putIfPresent(u"source", source);
    out.put(u"state", state);
}

WorkSummary::Entry WorkSummary::Entry::decode(const JsonReader &in)
{
    return {in.required<QString>(u"label"), in.required<WorkStepState>(u"state")};
}

void WorkSummary::Entry::encode(JsonWriter &out) const
{
    out.put(u"label", label);
    out.put(u"state", state);
}

WorkSummary WorkSummary::decode(const JsonReader &in)
{
    WorkSummary summary;
    summary.steps = in.required<QList<Entry>>(u"steps");
    summary.totalSteps = in.required<qint64>(u"totalSteps");
    summary.sources = in.required<QStringList>(u"sources");
    summary.durationMs = in.required<qint64>(u"durationMs");
    summary.interrupted = in.required<bool>(u"interrupted");
    return summary;
}

void WorkSummary::encode(JsonWriter &out) const
{
    out.put(u"steps", steps);
    out.put(u"totalSteps", totalSteps);
    out.put(u"sources", sources);
    out.put(u"durationMs", durationMs);
    out.put(u"interrupted", interrupted);
}

qint64 WorkSummary::omittedSteps() const
{
    // 25 visible steps with 20 kept give 5. The lower bound matters for decoded summaries, whose
    // totalSteps is read independently of the entries and could be smaller than their number.
    return std::max<qint64>(0, totalSteps - steps.size());
}

QString WorkSummary::line() const
{
    return WorkSummaryFormat::headline(sources, totalSteps) + QStringLiteral(" \u00B7 ")
        + WorkSummaryFormat::duration(durationMs);
}

QString WorkSummary::displayLine() const
{
    return interrupted ? QStringLiteral("Stopped early \u00B7 ") + line() : line();
}

// ---------------------------------------------------------------------------------------------

WorkStep *WorkStepList::find(const QString &id)
{
    // The pointer returned leads into m_steps and may dangle once a step is appended. Callers
    // change the step at once and return before reaching their own append.
    for (WorkStep &step : m_steps)
        if (step.id == id)
            return &step;
    return nullptr;
}

void WorkStepList::applyToolUse(const QJsonObject &toolUse)
{
    applyToolUse(eventId(toolUse), eventText(toolUse, u"label"), eventText(toolUse, u"source"));
}

void WorkStepList::applyToolResult(const QJsonObject &toolResult)
{
    // Only a JSON true marks an error; a missing flag or the string "true" counts as success.
    const QJsonValue isError = toolResult.value(u"is_error");
    applyToolResult(eventId(toolResult), isError.isBool() && isError.toBool());
}

void WorkStepList::applyToolUse(const QString &id, const std::optional<QString> &label,
                                const std::optional<QString> &source)
{
    if (id.isEmpty())
        return;
    const auto cleanLabel = trimmedNonEmpty(label);
    const auto cleanSource = trimmedNonEmpty(source);
    if (WorkStep *step = find(id)) {
        // A label or source once known is never replaced; the state belongs to the results.
        if (!step->label)
            step->label = cleanLabel;
        if (!step->source)
            step->source = cleanSource;
        return;
    }
    // A call first seen after finish starts as done, because finish settles the list only once and
    // would not come back for a step left running.
    m_steps.append({id, cleanLabel, cleanSource, isFinished() ? WorkStepState::done : WorkStepState::running});
}

void WorkStepList::applyToolResult(const QString &id, bool isError)
{
    if (id.isEmpty())
        return;
    const WorkStepState state = isError ? WorkStepState::error : WorkStepState::done;
    if (WorkStep *step = find(id)) {
        // done and error are final: the first result wins. A stopped step still takes a late one.
        if (step->state == WorkStepState::running || step->state == WorkStepState::stopped)
            step->state = state;
        return;
    }
    // The result came before its call. The step has no label and stays invisible until
    // applyToolUse fills it in, keeping this state: an error for "x" followed by a call "x"
    // labelled "Read" shows "Read" as failed.
    m_steps.append({id, std::nullopt, std::nullopt, state});
}

void WorkStepList::finish(const QDateTime &at, bool aborted)
{
    if (m_endedAt)
        return;
    m_endedAt = at;
    for (WorkStep &step : m_steps)
        if (step.state == WorkStepState::running)
            step.state = aborted ? WorkStepState::stopped : WorkStepState::done;
}

QList<WorkStep> WorkStepList::visibleSteps() const
{
    QList<WorkStep> visible;
    for (const WorkStep &step : m_steps)
        if (step.isVisible())
            visible.append(step);
    return visible;
}

std::optional<WorkStep> WorkStepList::currentStep() const
{
    // Searched from the end, so with A and B both running B is returned; once B has its result,
    // the answer falls back to A.
    for (auto it = m_steps.crbegin(); it != m_steps.crend(); ++it)
        if (it->isVisible() && it->state == WorkStepState::running)
            return *it;
    return std::nullopt;
}

std::optional<WorkSummary> WorkStepList::summary(const std::optional<QDateTime> &endedAt) const
{
    // A turn whose steps all lack labels gives no summary, however many calls it made.
    const QList<WorkStep> visible = visibleSteps();
    if (visible.isEmpty())
        return std::nullopt;
    // While the list is unfinished and no time is passed, the clock decides, so the duration can
    // differ from one call to the next.
    const QDateTime end = endedAt ? *endedAt : m_endedAt ? *m_endedAt : Clock::shared().now();

    WorkSummary summary;
    // Dates carry whole milliseconds, so the difference is already the rounded duration.
    summary.durationMs = std::max<qint64>(0, m_startedAt.msecsTo(end));
    // Runs over all visible steps, before the cut below, so a step too old to be kept still adds
    // its source and can still mark the summary as interrupted.
    for (const WorkStep &step : visible) {
        if (step.source && !summary.sources.contains(*step.source))
            summary.sources.append(*step.source);
        if (step.state == WorkStepState::stopped)
            summary.interrupted = true;
    }
    // With 25 visible steps first is 5 and the entries 5 to 24 are kept; with 8 the difference is
    // negative and everything from 0 is kept.
    const qsizetype first = std::max<qsizetype>(0, visible.size() - WorkSummary::maxPersistedSteps);
    for (qsizetype i = first; i < visible.size(); ++i) {
        const WorkStep &step = visible.at(i);
        // A step still running is written as done in the summary only; the live list keeps its
        // state. The label below can be dereferenced because visibleSteps lets only labelled steps
        // through.
        const WorkStepState state = step.state == WorkStepState::running ? WorkStepState::done : step.state;
        summary.steps.append({*step.label, state});
    }
    summary.totalSteps = visible.size();
    return summary;
}

// ---------------------------------------------------------------------------------------------

namespace WorkSummaryFormat {

QString joinList(const QStringList &items)
{
    if (items.isEmpty())
        return {};
    // A single item needs its own case, since the general form below would turn "A" into " and A".
    if (items.size() == 1)
        return items.first();
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

QString headline(const QStringList &sources, qint64 totalSteps)
{
    // Sources take precedence: totalSteps is read only when there are none. Exactly three are
    // still listed in full by joinList; the fourth is the first to become "and 1 more".
    if (sources.size() > maxSources)
        return QStringLiteral("Checked ") + sources.mid(0, maxSources).join(QStringLiteral(", "))
            + QStringLiteral(" and ") + QString::number(sources.size() - maxSources) + QStringLiteral(" more");
    if (!sources.isEmpty())
        return QStringLiteral("Checked ") + joinList(sources);
    if (totalSteps == 1)
        return QStringLiteral("Worked through 1 step");
    return QStringLiteral("Worked through ") + QString::number(totalSteps) + QStringLiteral(" steps");
}

QString duration(qint64 ms)
{
    ms = std::max<qint64>(0, ms);
    // Fractions are cut off, not rounded: 59,999 ms gives "59s" and 60,000 ms gives "1m".
    if (ms < 60'000)
        return QString::number(ms / 1000) + QLatin1Char('s');
    if (ms < 3'600'000) {
        const qint64 minutes = ms / 60'000;
        const qint64 seconds = (ms / 1000) % 60;
        if (seconds == 0)
            return QString::number(minutes) + QLatin1Char('m');
        return QString::number(minutes) + QStringLiteral("m ") + QString::number(seconds) + QLatin1Char('s');
    }
    const qint64 hours = ms / 3'600'000;
    // Seconds beyond the full hours. 8,100,000 ms leaves 900, shown as "2h 15m"; 3,659,000 ms
    // leaves 59, less than a minute, so only "1h" is shown.
    const qint64 rest = (ms / 1000) % 3600;
    if (rest < 60)
        return QString::number(hours) + QLatin1Char('h');
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest / 60) + QLatin1Char('m');
}

QString stepCount(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 step");
    return QString::number(count) + QStringLiteral(" steps");
}

} // namespace WorkSummaryFormat

} // namespace quillstead
