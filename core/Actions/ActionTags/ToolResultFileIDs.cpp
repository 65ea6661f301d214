/*
 * Collects file ids from a tool result given as plain text, one content block or a list of blocks.
 * extract picks out the texts, ids searches each for the marker keys, and listedUnder does the
 * strict JSON reading. The filter on usable ids runs at the end of extract, so direct callers of
 * ids get them unfiltered.
 */
#include "core/Actions/ActionTags/ToolResultFileIDs.h"

#include "core/Services/Account/AccountScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead::ToolResultFileIDs {

namespace {

// An empty list and nullopt differ: the first is an answer that ends the search in ids, the second
// lets it try an embedded object. One item that is no string refuses the entire list.
std::optional<QStringList> listedUnder(const QByteArray &json, const QString &key)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        if (!item.toString().isEmpty())
            out.append(item.toString());
    }
    return out;
}

} // namespace

QStringList ids(const QString &text, const QString &key)
{
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    if (const std::optional<QStringList> whole = listedUnder(text.toUtf8(), key))
        return *whole;
    // In the text saved {"r":{"k":["x"]}} with key k, the nearest "{" before the key opens the
    // inner object, and depth returns to 0 at its own "}", leaving {"k":["x"]} to parse. Braces
    // inside strings are counted too.
    const qsizetype open = text.lastIndexOf(u'{', at);
    if (open < 0)
        return {};
    qsizetype depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == u'{') {
            ++depth;
        } else if (text[i] == u'}' && --depth == 0) {
            return listedUnder(QStringView(text).sliced(open, i - open + 1).toUtf8(), key).value_or(QStringList());
        }
    }
    return {};
}

QStringList ids(const QString &text)
{
    QStringList out;
    for (const QString &key : markerKeys)
        out += ids(text, key);
    return out;
}

QStringList extract(const std::optional<QJsonValue> &content)
{
    if (!content)
        return {};
    QStringList found;
    if (content->isString()) {
        found = ids(content->toString());
    } else if (content->isObject() || content->isArray()) {
        const QJsonArray blocks = content->isObject() ? QJsonArray{*content} : content->toArray();
        // This pass comes before any reading, so a single non-object block empties the whole
        // result.
        for (const QJsonValue &block : blocks) {
            if (!block.isObject())
                return {};
        }
        for (const QJsonValue &block : blocks) {
            const QJsonObject object = block.toObject();
            const QJsonValue text = object.value(QLatin1String("text"));
            if (object.value(QLatin1String("type")) == QLatin1String("text") && text.isString())
                found += ids(text.toString());
        }
    }
    found.removeIf([](const QString &id) { return !AccountScope::isUsableSegment(id); });
    return found;
}

} // namespace quillstead::ToolResultFileIDs
