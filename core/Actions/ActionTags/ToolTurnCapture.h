#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// One tool call of a streamed turn, paired with its result by the tool-use id. JSON values are kept
// as their compact text (a bare string, number, boolean or null too).
struct ToolCallRecord
{
    QString toolUseId; // "" when the event had no string id
    QString name;      // "" for a record a result created
    std::optional<QByteArray> inputJson;
    std::optional<QByteArray> resultJson;
    bool isError = false;
    std::optional<qint64> tsMs;

    static ToolCallRecord fromToolUse(const QJsonObject &event);

    // The result as JSON. A content-block list whose first block is {"type":"text","text":…} gives
    // that text parsed as JSON, or the text itself when it is no JSON.
    std::optional<QJsonValue> decodedResult() const;

    bool operator==(const ToolCallRecord &) const = default;
};

// The tool calls of one turn, fed every tool_use and tool_result event in stream order.
class ToolTurnCapture
{
public:
    // A second use of an id replaces its record (a result already paired with it is lost) and keeps
    // its place.
    void recordUse(const QJsonObject &event);
    // Pairs with the call of its id; a result for an unknown id makes a nameless record.
    void recordResult(const QJsonObject &event);

    // In the order their ids were first seen.
    QList<ToolCallRecord> records() const;
    // By tool name; for each name the record whose id was seen last.
    QHash<QString, ToolCallRecord> latestByName() const;
    static QHash<QString, ToolCallRecord> latestByName(const QList<ToolCallRecord> &records);

    const QStringList &order() const { return m_order; }

private:
    QHash<QString, ToolCallRecord> m_byUseId;
    QStringList m_order;
};

} // namespace quillstead
