#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// Splits a streamed reply into agent runs. Runs are separated by U+001E; the answer for the user is
// what follows the last "<final>" of the run still streaming. One accumulator per streamed reply,
// fed every text delta in arrival order.
class StreamRunAccumulator
{
public:
    static inline const QString runBoundary = QString(QChar(0x1E));
    static inline const QString finalMarker = QStringLiteral("<final>");

    StreamRunAccumulator() = default;

    void appendDelta(const QString &delta);

    const QStringList &completedSegments() const { return m_completedSegments; }
    const QString &current() const { return m_current; }
    bool sawBoundary() const { return m_sawBoundary; }

    bool sawFinal() const;
    // The answer so far: the current run after its last "<final>" (all of it without one), trimmed.
    QString finalBody() const;
    // A one-line progress text from the run still streaming; nothing while a marker, a tag or
    // only structured lines (JSON, tags, quotes, code) are at its end.
    std::optional<QString> statusLine() const;
    // The whole reply as handed to interception: earlier runs without the action blocks the last
    // run repeats or supersedes, then the last run, every "<final>" turned into a boundary.
    QString interceptionText() const;

    static QStringList tagBlocks(const QString &text);
    // The recipient a delegation or Gmail block addresses; nothing for other blocks.
    static std::optional<QString> supersedeKey(const QString &block);
    static QStringList dropBlocksDuplicatedIn(const QString &finalRun, const QStringList &segments);
    // The text after the last run boundary, trimmed.
    static QString persistedTail(const QString &text);
    // Whether the text ends inside a tag or leaves a tag open.
    static bool hasUnclosedTag(const QString &text);

private:
    static QStringView stripTrailingPartialMarker(QStringView text);
    static bool unclosedTagIn(QStringView text);

    QStringList m_completedSegments;
    QString m_current;
    bool m_sawBoundary = false;
};

} // namespace quillstead
