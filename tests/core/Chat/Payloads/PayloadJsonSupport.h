#pragma once

// Small helpers for payload tests: JSON text in, compared as parsed objects (key order and number
// spelling carry no meaning).

#include "core/Services/Coding/ChatDateCoding.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

namespace quillstead::test {

inline QJsonObject jsonObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " in " << text.toStdString();
    return document.object();
}

inline std::string jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Decodes a payload document with the payload coder.
template <typename T>
T decodePayload(const QByteArray &json)
{
    return JsonDecoder::plain().decode<T>(json);
}

// Encodes a payload and parses the bytes back into an object.
template <typename T>
QJsonObject encodedObject(const T &payload)
{
    return jsonObject(JsonEncoder::plain().encode(payload));
}

} // namespace quillstead::test
