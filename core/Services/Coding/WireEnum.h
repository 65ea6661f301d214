#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quillstead {

// A wire enumeration: an enum whose cases have fixed texts (stored files, the backend, logs, analytics).
// Specialise WireEnumTraits<E> with
//     static constexpr std::string_view typeName = "MessageRole";
//     static constexpr std::array cases { std::pair{MessageRole::user, std::string_view("user")}, ... };
// and optionally
//     static std::optional<E> decodeAlias(QStringView text);          // tolerated legacy spellings
//     static QString unknownValueDescription(QStringView text);       // error text of an unknown string
//     static constexpr bool jsonCodable = false;                       // has wire strings but no JSON form
// (the last three matter to the JSON coders only)
// The order of `cases` is the declaration order (allCases).

template <typename E>
struct WireEnumTraits;

template <typename E>
concept WireEnum = std::is_enum_v<E> && requires
{
    WireEnumTraits<E>::typeName;
    WireEnumTraits<E>::cases;
};

template <WireEnum E>
QString rawValue(E value)
{
    for (const auto &[c, wire] : WireEnumTraits<E>::cases)
        if (c == value)
            return QString::fromLatin1(wire.data(), qsizetype(wire.size()));
    return {};
}

// The case whose wire string equals the text exactly (case-sensitive, no trimming).
template <WireEnum E>
std::optional<E> fromRawValue(QStringView text)
{
    for (const auto &[c, wire] : WireEnumTraits<E>::cases)
        if (text == QLatin1StringView(wire.data(), qsizetype(wire.size())))
            return c;
    return std::nullopt;
}

template <WireEnum E>
std::optional<E> fromRawValue(QLatin1StringView text)
{
    for (const auto &[c, wire] : WireEnumTraits<E>::cases)
        if (text == QLatin1StringView(wire.data(), qsizetype(wire.size())))
            return c;
    return std::nullopt;
}

template <WireEnum E>
QList<E> allCases()
{
    QList<E> out;
    out.reserve(qsizetype(WireEnumTraits<E>::cases.size()));
    for (const auto &entry : WireEnumTraits<E>::cases)
        out.append(entry.first);
    return out;
}

} // namespace quillstead
