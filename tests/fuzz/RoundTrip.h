#pragma once
// The round-trip property of the chat values: whatever decodes must encode, and the encoded bytes
// must decode to an equal value.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/ChatDateCoding.h"

#include <optional>

namespace quillstead::fuzz {

template <typename T>
std::optional<T> roundTrip(const JsonDecoder &decoder, const JsonEncoder &encoder, const QJsonValue &value,
                           const char *type)
{
    std::optional<T> first;
    try {
        first = decoder.decodeValue<T>(value);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    QByteArray encoded;
    try {
        encoded = encoder.encode(*first);
    } catch (const EncodingError &error) {
        fail("a decoded value cannot be encoded",
             QString::fromLatin1(type) + QStringLiteral(": ") + error.description());
    }
    try {
        if (!(decoder.decode<T>(encoded) == *first))
            fail("decode, encode, decode gives another value",
                 QString::fromLatin1(type) + QStringLiteral(": ") + QString::fromUtf8(encoded));
    } catch (const DecodingError &error) {
        fail("an encoded value does not decode",
             QString::fromLatin1(type) + QStringLiteral(": ") + error.message() + QStringLiteral("\n")
                 + QString::fromUtf8(encoded));
    }
    return first;
}

// The bytes as the coder reads a document; none when they are not one.
inline std::optional<QJsonValue> document(const JsonDecoder &decoder, const uint8_t *data, size_t size)
{
    try {
        return decoder.decode<QJsonValue>(bytes(data, size).toByteArray());
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace quillstead::fuzz
