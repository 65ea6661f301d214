#pragma once

// For formats that state a default instead of a failure: a value that is missing, null or of the
// wrong type reads as absent, and the caller fills in the format's default.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QStringView>
#include <optional>

namespace quillstead {

template <typename T>
std::optional<T> readTolerantly(const JsonReader &in, QStringView key)
{
    try {
        return in.optional<T>(key);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// The elements of the array at key that decode, in order; an element that fails is skipped and a
// value that is not an array gives an empty list. No single bad element fails the list.
template <typename T>
QList<T> readDecodableElements(const JsonReader &in, QStringView key)
{
    const JsonView array = in.member(key);
    if (!array.isArray())
        return {};
    const JsonPath keyPath(in.context().path, key);
    QList<T> out;
    out.reserve(array.size());
    qsizetype i = 0;
    for (const JsonView element : array.elements()) {
        const JsonPath elementPath(&keyPath, i++);
        try {
            out.append(JsonCoding<T>::decode(element, JsonContext{in.dateForm(), &elementPath}));
        } catch (const DecodingError &) {
        }
    }
    return out;
}

} // namespace quillstead
