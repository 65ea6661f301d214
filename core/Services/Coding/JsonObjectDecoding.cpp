/*
 * Decodes JSON bytes to their top-level object, giving none on a parse error or another top level
 * such as an array; "{}" gives an empty object.
 */
#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace quillstead::JsonObjectDecoding {

std::optional<QJsonObject> object(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace quillstead::JsonObjectDecoding
