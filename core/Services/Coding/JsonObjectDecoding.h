#pragma once

#include "core/Services/Coding/ChatDateCoding.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <optional>

namespace quillstead {

// Decoding of small backend answers with the shared JSON reader, for callers that want a value
// or nothing (with the reason in `error`) instead of an exception.
namespace JsonObjectDecoding {

// Parses `json` as an object and lets `fill(reader, value)` read a fresh T; a DecodingError or a
// text that is not a JSON object gives nothing.
template<typename T, typename Fill>
std::optional<T> decode(const QByteArray &json, QString *error, Fill fill)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? QStringLiteral("not JSON: %1").arg(parseError.errorString())
                         : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    try {
        T value;
        fill(JsonReader(document.object(), DateForm::Iso8601), value);
        return value;
    } catch (const DecodingError &failure) {
        if (error)
            *error = failure.message();
        return std::nullopt;
    }
}

// The objects of the array under `key` (missing or null: nothing), each read by
// `fill(reader, element)`; an element that is not an object fails with its path.
template<typename T, typename Fill>
std::optional<QList<T>> objects(const JsonReader &in, QStringView key, Fill fill)
{
    const auto array = in.optional<QJsonArray>(key);
    if (!array)
        return std::nullopt;
    const JsonPath keyPath(in.context().path, key);
    QList<T> list;
    for (qsizetype i = 0; i < array->size(); ++i) {
        const JsonPath elementPath(&keyPath, i);
        const JsonContext context{in.dateForm(), &elementPath};
        const QJsonObject object = JsonCoding<QJsonObject>::decode(array->at(i), context);
        T element;
        fill(JsonReader(object, in.dateForm(), &elementPath), element);
        list.append(element);
    }
    return list;
}

// The object under `key` read by `fill` (missing or null: nothing).
template<typename T, typename Fill>
std::optional<T> object(const JsonReader &in, QStringView key, Fill fill)
{
    const auto object = in.optional<QJsonObject>(key);
    if (!object)
        return std::nullopt;
    const JsonPath path(in.context().path, key);
    T value;
    fill(JsonReader(*object, in.dateForm(), &path), value);
    return value;
}

} // namespace JsonObjectDecoding
} // namespace quillstead
