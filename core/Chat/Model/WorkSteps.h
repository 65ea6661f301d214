#pragma once

// The tool calls of a running assistant turn (live list) and the compact summary kept on the
// finished reply, with the texts that show it.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

enum class WorkStepState { running, done, error, stopped };

template <>
struct WireEnumTraits<WorkStepState>
{
    static constexpr std::string_view typeName = "WorkStepState";
    static constexpr std::array cases{
        std::pair{WorkStepState::running, std::string_view("running")},
        std::pair{WorkStepState::done, std::string_view("done")},
        std::pair{WorkStepState::error, std::string_view("error")},
        std::pair{WorkStepState::stopped, std::string_view("stopped")},
    };
};

struct WorkStep
{
    QString id;                    // tool_use_id of the events
    std::optional<QString> label;  // trimmed, never empty
    std::optional<QString> source; // trimmed, never empty
    WorkStepState state = WorkStepState::running;

    // Steps without a label are kept only to match their results; they are never shown or counted.
    bool isVisible() const { return label && !label->isEmpty(); }

    static WorkStep decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const WorkStep &) const = default;
};

struct WorkSummary
{
    struct Entry
    {
        QString label;
        WorkStepState state = WorkStepState::done;

        static Entry decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const Entry &) const = default;
    };

    static constexpr int maxPersistedSteps = 20;

    QList<Entry> steps;       // the last visible steps, at most maxPersistedSteps
    qint64 totalSteps = 0;    // visible steps of the turn, kept or not
    QStringList sources;      // distinct, in order of first appearance
    qint64 durationMs = 0;    // never negative
    bool interrupted = false; // a visible step ended as stopped

    qint64 omittedSteps() const;
    // "Checked A and B · 4s"
    QString line() const;
    // line, preceded by "Stopped early · " when interrupted.
    QString displayLine() const;

    static WorkSummary decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const WorkSummary &) const = default;
};

// The live list of one running turn; never stored.
class WorkStepList
{
public:
    explicit WorkStepList(const QDateTime &startedAt)
        : m_startedAt(startedAt)
    {
    }

    const QList<WorkStep> &steps() const { return m_steps; }
    const QDateTime &startedAt() const { return m_startedAt; }
    const std::optional<QDateTime> &endedAt() const { return m_endedAt; }
    bool isFinished() const { return m_endedAt.has_value(); }

    // A "tool_use" event of the chat stream: reads "tool_use_id", "label" and "source".
    void applyToolUse(const QJsonObject &toolUse);
    // A "tool_result" event of the chat stream: reads "tool_use_id" and "is_error".
    void applyToolResult(const QJsonObject &toolResult);
    void applyToolUse(const QString &id, const std::optional<QString> &label, const std::optional<QString> &source);
    void applyToolResult(const QString &id, bool isError);
    // The first call wins; running steps become stopped (aborted) or done.
    void finish(const QDateTime &at, bool aborted);

    QList<WorkStep> visibleSteps() const;
    // The last visible step still running.
    std::optional<WorkStep> currentStep() const;
    // Absent without visible steps. End time: the argument, else endedAt, else the clock's now.
    std::optional<WorkSummary> summary(const std::optional<QDateTime> &endedAt = std::nullopt) const;

    bool operator==(const WorkStepList &) const = default;

private:
    WorkStep *find(const QString &id);

    QList<WorkStep> m_steps; // in order of first sight of each id
    QDateTime m_startedAt;
    std::optional<QDateTime> m_endedAt;
};

namespace WorkSummaryFormat {

inline constexpr int maxSources = 3;

// "A", "A and B", "A, B and C" (no comma before "and").
QString joinList(const QStringList &items);
// "Checked A, B and C", "Checked A, B, C and 2 more", "Worked through 3 steps".
QString headline(const QStringList &sources, qint64 totalSteps);
// "59s", "1m", "1m 1s", "1h", "2h 15m"; negative counts as 0.
QString duration(qint64 ms);
// "1 step", "0 steps", "2 steps".
QString stepCount(qint64 count);

} // namespace WorkSummaryFormat

namespace WorkStepWindow {

inline constexpr int defaultMax = 20;

template <typename T>
struct Window
{
    QList<T> shown;
    qsizetype earlier = 0;
};

// The last `max` items and how many came before them; all items when max < 1 or enough room.
template <typename T>
Window<T> window(const QList<T> &items, int max = defaultMax)
{
    if (max < 1 || max >= items.size())
        return {items, 0};
    return {items.mid(items.size() - max), items.size() - max};
}

} // namespace WorkStepWindow

} // namespace quillstead
