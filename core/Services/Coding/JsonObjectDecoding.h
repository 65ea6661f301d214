#pragma once

#include "core/Services/Coding/ChatDateCoding.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace quillstead {

// Decoding of small backend answers with the shared JSON reader, for callers that want a value
// or nothing (with the reason in `error`) instead of an exception.
namespace JsonObjectDecoding {

// The object `json` holds; nothing for text that is not JSON or not an object.
std::optional<QJsonObject> object(const QByteArray &json);

// Parses `json` as an object and lets `fill(reader, value)` read a fresh T; a DecodingError or a
// text that is not a JSON object gives nothing.
template <typename T, typename Fill>
std::optional<T> decode(const QByteArray &json, QString *error, Fill fill)
{
    JsonTree tree;
    QString parseError;
    if (!tree.read(json, &parseError) || !tree.root().isObject()) {
        if (error)
            *error = tree.root().isUndefined() ? QStringLiteral("not JSON: %1").arg(parseError)
                                               : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    try {
        T value{};
        fill(JsonReader(tree.root(), DateForm::Iso8601), value);
        return value;
    } catch (const DecodingError &failure) {
        if (error)
            *error = failure.message();
        return std::nullopt;
    }
}

// The objects of the array under `key` (missing or null: nothing), each read by
// `fill(reader, element)`; an element that is not an object fails with its path.
template <typename T, typename Fill>
std::optional<QList<T>> objects(const JsonReader &in, QStringView key, Fill fill)
{
    const JsonView array = in.member(key);
    if (array.isUndefined() || array.isNull())
        return std::nullopt;
    const JsonPath keyPath(in.context().path, key);
    if (!array.isArray())
        JsonContext{in.dateForm(), &keyPath}.typeMismatch("an array", array);
    QList<T> list;
    qsizetype i = 0;
    for (const JsonView element : array.elements()) {
        const JsonPath elementPath(&keyPath, i++);
        if (!element.isObject())
            JsonContext{in.dateForm(), &elementPath}.typeMismatch("an object", element);
        T value{};
        fill(JsonReader(element, in.dateForm(), &elementPath), value);
        list.append(value);
    }
    return list;
}

// The object under `key` read by `fill` (missing or null: nothing).
template <typename T, typename Fill>
std::optional<T> object(const JsonReader &in, QStringView key, Fill fill)
{
    const JsonView object = in.member(key);
    if (object.isUndefined() || object.isNull())
        return std::nullopt;
    const JsonPath path(in.context().path, key);
    if (!object.isObject())
        JsonContext{in.dateForm(), &path}.typeMismatch("an object", object);
    T value{};
    fill(JsonReader(object, in.dateForm(), &path), value);
    return value;
}

} // namespace JsonObjectDecoding
} // namespace quillstead
