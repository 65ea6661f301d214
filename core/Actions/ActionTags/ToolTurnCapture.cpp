/*
 * Pairs streamed tool calls with their results and decodes a stored result on request. m_byUseId
 * holds the records and m_order the sequence in which ids first appeared; both must gain an id
 * together, since records walks m_order and looks each id up. Events without a string id share the
 * empty id, so they meet in one record.
 */
#include "core/Actions/ActionTags/ToolTurnCapture.h"

#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace quillstead {

namespace {

QString stringMember(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// Compact JSON text of any value, fragments included; none for an absent key.
std::optional<QByteArray> fragment(const QJsonValue &value)
{
    if (value.isUndefined())
        return std::nullopt;
    // QJsonDocument takes an object or array at its top, so a bare value is wrapped and the
    // brackets are cut off again: 5 becomes "[5]", then "5".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Any JSON text, fragments included, through a one-element array.
std::optional<QJsonValue> parseFragment(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + json + ']', &error);
    // The size test refuses text that parses merely because of the wrapping: "1,2" gives two
    // elements and empty text gives none.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

// A JSON true is required; the number 1 or the string "true" does not mark an error.
bool isErrorFlag(const QJsonObject &event)
{
    const QJsonValue value = event.value(QLatin1String("is_error"));
    return value.isBool() && value.toBool();
}

} // namespace

ToolCallRecord ToolCallRecord::fromToolUse(const QJsonObject &event)
{
    ToolCallRecord record;
    record.toolUseId = stringMember(event, QLatin1String("tool_use_id"));
    record.name = stringMember(event, QLatin1String("name"));
    record.inputJson = fragment(event.value(QLatin1String("input")));
    record.tsMs = wholeNumber(event.value(QLatin1String("ts_ms")));
    return record;
}

std::optional<QJsonValue> ToolCallRecord::decodedResult() const
{
    if (!resultJson)
        return std::nullopt;
    const std::optional<QJsonValue> parsed = parseFragment(*resultJson);
    if (!parsed || !parsed->isArray())
        return parsed;
    const QJsonArray blocks = parsed->toArray();
    if (blocks.isEmpty())
        return parsed;
    // A list with even one non-object element is not taken for content blocks and is returned as
    // parsed.
    for (const QJsonValue &block : blocks) {
        if (!block.isObject())
            return parsed;
    }
    const QJsonObject first = blocks.first().toObject();
    const QJsonValue text = first.value(QLatin1String("text"));
    if (first.value(QLatin1String("type")) != QLatin1String("text") || !text.isString())
        return parsed;
    // The text {"n":1} comes back as an object and done as a string, but 42 comes back as a
    // number. Blocks after the first are not consulted.
    if (const std::optional<QJsonValue> inner = parseFragment(text.toString().toUtf8()))
        return inner;
    return QJsonValue(text.toString());
}

void ToolTurnCapture::recordUse(const QJsonObject &event)
{
    ToolCallRecord record = ToolCallRecord::fromToolUse(event);
    if (!m_byUseId.contains(record.toolUseId))
        m_order.append(record.toolUseId);
    m_byUseId.insert(record.toolUseId, std::move(record));
}

void ToolTurnCapture::recordResult(const QJsonObject &event)
{
    const QString id = stringMember(event, QLatin1String("tool_use_id"));
    // Absent content leaves resultJson unset, whereas a JSON null is stored as the text "null".
    const std::optional<QByteArray> result = fragment(event.value(QLatin1String("content")));
    const bool isError = isErrorFlag(event);
    if (auto record = m_byUseId.find(id); record != m_byUseId.end()) {
        // The name, input and time recorded by the call stay; a repeated result overwrites the
        // earlier one.
        record->resultJson = result;
        record->isError = isError;
        return;
    }
    ToolCallRecord created;
    created.toolUseId = id;
    created.resultJson = result;
    created.isError = isError;
    created.tsMs = wholeNumber(event.value(QLatin1String("ts_ms")));
    m_byUseId.insert(id, std::move(created));
    m_order.append(id);
}

QList<ToolCallRecord> ToolTurnCapture::records() const
{
    QList<ToolCallRecord> out;
    out.reserve(m_order.size());
    for (const QString &id : m_order) {
        if (const auto record = m_byUseId.constFind(id); record != m_byUseId.cend())
            out.append(*record);
    }
    return out;
}

QHash<QString, ToolCallRecord> ToolTurnCapture::latestByName() const
{
    return latestByName(records());
}

QHash<QString, ToolCallRecord> ToolTurnCapture::latestByName(const QList<ToolCallRecord> &records)
{
    QHash<QString, ToolCallRecord> byName;
    // Later inserts overwrite earlier ones, so list order decides. If ids a and b use the same
    // tool and a is then used again, a keeps its first place and b's record is the one returned.
    for (const ToolCallRecord &record : records)
        byName.insert(record.name, record);
    return byName;
}

} // namespace quillstead
